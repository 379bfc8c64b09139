#include "input_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "test_support.h"
#include "wpt_builder.h"

namespace {

std::basic_string<SystemChar> systemName(const std::string& path) {
#ifdef _WIN32
  return widePath(path);
#else
  return path;
#endif
}

TEST(FileIdentityTest, OneFileIsOneDeviceAndOneNumberOnIt) {
  const struct {
    uint64_t device, file;
    bool same;
  } cases[] = {
      {1, 7, true},   // another name of the same file
      {2, 7, false},  // the same number on another device (a second disk, a USB stick)
      {1, 8, false},  // another file of the device
      {2, 8, false},
  };
  FileStamp one;
  one.device = 1;
  one.file = 7;
  one.size = 100;
  for (const auto& c : cases) {
    FileStamp other;
    other.device = c.device;
    other.file = c.file;
    other.size = 200;  // size and times are no part of the identity
    other.modified = 5;
    EXPECT_EQ(isSameFileIdentity(one, other), c.same) << c.device << ":" << c.file;
    EXPECT_EQ(isSameFileIdentity(other, one), c.same);
  }
}

TEST(FileIdentityTest, NamesOfOneFileShareItACopyHasItsOwn) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.file("a.wpt"), "one"));
  ASSERT_TRUE(writeBytes(dir.file("copy.wpt"), "one"));
#ifdef _WIN32
  ASSERT_TRUE(CreateHardLinkW(widePath(dir.file("link.wpt")).c_str(), widePath(dir.file("a.wpt")).c_str(), nullptr));
#else
  ASSERT_EQ(symlink("a.wpt", dir.file("link.wpt").c_str()), 0);
#endif
  FileStamp a, again, link, copy, folder, none;
  ASSERT_TRUE(stampPath(systemName(dir.file("a.wpt")).c_str(), &a));
  ASSERT_TRUE(stampPath(systemName(dir.path() + "/./a.wpt").c_str(), &again));
  ASSERT_TRUE(stampPath(systemName(dir.file("link.wpt")).c_str(), &link));
  ASSERT_TRUE(stampPath(systemName(dir.file("copy.wpt")).c_str(), &copy));
  ASSERT_TRUE(stampPath(systemName(dir.path()).c_str(), &folder));
  EXPECT_FALSE(stampPath(systemName(dir.file("missing.wpt")).c_str(), &none));
  EXPECT_TRUE(isSameFileIdentity(a, again));
  EXPECT_TRUE(isSameFileIdentity(a, link));
  EXPECT_FALSE(isSameFileIdentity(a, copy));
  EXPECT_FALSE(isSameFileIdentity(a, folder));
  EXPECT_EQ(a.size, 3);

  EXPECT_TRUE(isSameRegularFile(dir.file("a.wpt"), dir.file("link.wpt")));
  EXPECT_FALSE(isSameRegularFile(dir.file("a.wpt"), dir.file("copy.wpt")));
  EXPECT_FALSE(isSameRegularFile(dir.path(), dir.path()));  // a folder is no regular file
  EXPECT_FALSE(isSameRegularFile(dir.file("missing.wpt"), dir.file("missing.wpt")));
}

// Puts `bytes`, as long as what the file held, over the file at `path`, and
// then its time of last write back to `modified`, as `cp -p`, rsync and tar
// do: only the time of its change tells.
bool rewriteWithItsTimeOfWrite(const std::string& path, const std::string& bytes, int64_t modified) {
#ifdef _WIN32
  HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  FILETIME time;
  time.dwLowDateTime = DWORD(uint64_t(modified));
  time.dwHighDateTime = DWORD(uint64_t(modified) >> 32);
  const bool done = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
                    SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return done;
#else
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified / 1000000000), long(modified % 1000000000)}};
  const bool done = pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) && futimens(fd, times) == 0;
  close(fd);
  return done;
#endif
}

TEST(FileStampTest, RewriteWithTheSizeAndTheTimeOfWriteKeptIsSeen) {
  TempDir dir;
  const std::string path = dir.file("a.wpt");
  ASSERT_TRUE(writeBytes(path, "first version"));
  // The system's clock of file times moves in steps of a few milliseconds:
  // the rewrite comes a step later than the file was written.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  FileStamp opened;
  FILE* file = openRegularFile(path.c_str(), &opened);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(unchangedSinceOpened(file, opened));
  ASSERT_TRUE(rewriteWithItsTimeOfWrite(path, "other version", opened.modified));
  FileStamp now;
  ASSERT_TRUE(stampOpenFile(file, &now));
  EXPECT_EQ(now.size, opened.size);
  EXPECT_EQ(now.modified, opened.modified);
  EXPECT_FALSE(unchangedSinceOpened(file, opened)) << "a file read across the rewrite would be read as one";
  std::fclose(file);
}

}  // namespace
