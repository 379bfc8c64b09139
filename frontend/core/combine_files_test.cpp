// Tests of the hand-off files: the bytes written, and how they are written
// over what stands at their names.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "combine_files.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

TEST(CombineFiles, InputAndScriptBytes) {
  EXPECT_EQ(inputFileText("a.wpt", "b.wpt"), "a.wpt\r\nb.wpt\r\n \r\n");
  // A space in a name needs no quotes, because each name has a line to itself.
  EXPECT_EQ(inputFileText("my axis.wpt", "b.wpt"), "my axis.wpt\r\nb.wpt\r\n \r\n");
  EXPECT_EQ(scriptFileText(), "navmeld.exe < input.txt\r\n");
}

#ifndef _WIN32
TEST(CombineFiles, WriteReplacesAndReportsFailure) {
  TempDir dir;
  std::string error;
  // The old content, 100 bytes, is longer than the 3 new ones, so any of it left over would show
  // in the comparison below.
  ASSERT_TRUE(writeBytes(dir.file("input.txt"), std::string(100, 'x')));
  ASSERT_TRUE(writeFileBytes(dir.file("input.txt"), "a\r\n", &error)) << error;
  EXPECT_EQ(readFileBytes(dir.file("input.txt")), "a\r\n");
  // A folder at the name cannot be replaced by a file, which forces the failure after "input.txt"
  // was written successfully.
  ASSERT_EQ(mkdir(dir.file("runme.bat").c_str(), 0755), 0);
  EXPECT_FALSE(writeFileBytes(dir.file("runme.bat"), "x", &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"input.txt", "runme.bat"}));  // nothing left behind
}

TEST(CombineFiles, FullFileSystemSaysSo) {
  TempDir dir;
  // In 16 KiB the 3 bytes of "input.txt" fit and the 100000 of "runme.bat" do not. The listing at
  // the end shows that the failed write leaves no partial file.
  SmallFileSystem small(dir.path(), 16 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  std::string error;
  ASSERT_TRUE(writeFileBytes(dir.file("input.txt"), "a\r\n", &error)) << error;
  EXPECT_FALSE(writeFileBytes(dir.file("runme.bat"), std::string(100000, 'x'), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"input.txt"});
}

TEST(CombineFiles, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  // A folder unpacked from a map pack may hold links to files elsewhere,
  // or FIFOs, under the names meldpanel writes.
  TempDir dir, elsewhere;
  const std::string target = elsewhere.file("shell-profile");
  ASSERT_TRUE(writeBytes(target, "kept\n"));
  ASSERT_EQ(symlink(target.c_str(), dir.file("input.txt").c_str()), 0);
  // This link's target does not exist: a write that followed the link would create "new-file" in
  // the other folder, which the listing of that folder would reveal.
  ASSERT_EQ(symlink(elsewhere.file("new-file").c_str(), dir.file("dangling.txt").c_str()), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so writing into it would hang
  // the test.
  ASSERT_EQ(mkfifo(dir.file("runme.bat").c_str(), 0644), 0);
  std::string error;
  for (const char* name : {"input.txt", "dangling.txt", "runme.bat"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(writeFileBytes(dir.file(name), "x.wpt\r\n", &error)) << error;
    struct stat st;
    // lstat looks at the name itself; stat would follow a link left in place and report its
    // regular target.
    ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFileBytes(dir.file(name)), "x.wpt\r\n");
  }
  EXPECT_EQ(readFileBytes(target), "kept\n");
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"shell-profile"});
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling.txt", "input.txt", "runme.bat"}));
}
#endif

}  // namespace
