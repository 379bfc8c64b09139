#include "output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "wide_path.h"
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "test_support.h"
#include "wpt_builder.h"

namespace {

bool writeText(FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The system's text for a failure, which the routine gives as its reason:
// of the POSIX error or of the Windows one.
#ifdef _WIN32
#define SYSTEM_TEXT(posixError, windowsError) systemErrorText(windowsError, kAnsiCodePage)
#else
#define SYSTEM_TEXT(posixError, windowsError) std::string(std::strerror(posixError))
#endif

// Every case runs with the new file made nameless where the system can,
// nameless as if /proc were missing, and under a temporary name, as on file
// systems that cannot.
class WriteFileTest : public ::testing::TestWithParam<NewFileWay> {
 protected:
  WriteOutcome writeAsParam(const std::string& path, const std::function<bool(FILE*)>& body, std::string* error) {
    return writeFileReplacing(GetParam(), path, body, error);
  }

  // Whether the file was written and flushed, its folder too.
  bool write(const std::string& name, const std::string& text, std::string* error) {
    return writeAsParam(dir_.file(name), [&](FILE* file) { return writeText(file, text); }, error) ==
           WriteOutcome::kWritten;
  }
  TempDir dir_;
};

TEST_P(WriteFileTest, WritesANewFileAndReplacesAnEarlierOne) {
  std::string error;
  ASSERT_TRUE(write("out.wpt", "first", &error)) << error;
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "first");
  ASSERT_TRUE(write("out.wpt", std::string(300000, 's'), &error)) << error;
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), std::string(300000, 's'));
  ASSERT_TRUE(write("out.wpt", "", &error)) << error;
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
}

TEST_P(WriteFileTest, FailedBodyLeavesTheEarlierFileAndNothingElse) {
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt"), "earlier"));
  std::string error;
  bool called = false;
  EXPECT_EQ(writeAsParam(
                dir_.file("out.wpt"),
                [&](FILE* file) {
                  called = true;
                  writeText(file, "half of it");
                  return false;
                },
                &error),
            WriteOutcome::kNotWritten);
  EXPECT_TRUE(called);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "earlier");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
}

TEST_P(WriteFileTest, FileThatCannotBeCreatedGetsNoBody) {
  std::string error;
  bool called = false;
  EXPECT_EQ(writeAsParam(
                dir_.file("missing/out.wpt"),
                [&](FILE*) {
                  called = true;
                  return true;
                },
                &error),
            WriteOutcome::kNotWritten);
  EXPECT_FALSE(called);
  EXPECT_EQ(error, SYSTEM_TEXT(ENOENT, ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_P(WriteFileTest, FolderAtTheNameStaysAndTheNewFileGoes) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("out.wpt")));
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt/keep"), "kept"));
  std::string error;
  EXPECT_FALSE(write("out.wpt", "new", &error));
  EXPECT_EQ(error, SYSTEM_TEXT(EISDIR, ERROR_ACCESS_DENIED));
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt/keep")), "kept");
}

TEST_P(WriteFileTest, LongestValidNameWorks) {
  // The temporary name is short and of its own, not the final name and more.
  const std::string name = std::string(251, 'n') + ".svg";
  std::string error;
  ASSERT_TRUE(write(name, "<svg/>", &error)) << error;
  EXPECT_EQ(readFileBytes(dir_.file(name)), "<svg/>");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{name});
}

TEST_P(WriteFileTest, NameWithoutAFolderIsWrittenInTheWorkingFolder) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  std::string error;
  const bool written =
      writeAsParam("here.txt", [&](FILE* file) { return writeText(file, "here"); }, &error) == WriteOutcome::kWritten;
  std::filesystem::current_path(before);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(readFileBytes(dir_.file("here.txt")), "here");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"here.txt"});
}

#ifndef _WIN32
TEST_P(WriteFileTest, LinkOrFifoAtTheNameIsReplacedNotWrittenThrough) {
  TempDir elsewhere;
  ASSERT_TRUE(writeBytes(elsewhere.file("target"), "outside"));
  ASSERT_EQ(symlink(elsewhere.file("target").c_str(), dir_.file("link.txt").c_str()), 0);
  ASSERT_EQ(mkfifo(dir_.file("fifo.txt").c_str(), 0644), 0);
  std::string error;
  for (const char* name : {"link.txt", "fifo.txt"}) {
    ASSERT_TRUE(write(name, name, &error)) << name << ": " << error;
    EXPECT_EQ(readFileBytes(dir_.file(name)), name);
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.file(name)));
  }
  EXPECT_EQ(readFileBytes(elsewhere.file("target")), "outside");
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"fifo.txt", "link.txt"}));
}

// A file system without room for the new file, and a limit on the size of
// files: each failure names its cause, and the earlier file stays alone.
TEST_P(WriteFileTest, FullFileSystemAndSizeLimitSayWhy) {
  SmallFileSystem small(dir_.path(), 64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt"), "earlier"));
  std::string error;
  EXPECT_FALSE(write("out.wpt", std::string(200000, 'f'), &error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "earlier");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});

  // A write past the limit fails with EFBIG instead of SIGXFSZ ending the
  // process, as the programs have it (process_setup.h).
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = write("out.wpt", std::string(10000, 'l'), &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, std::strerror(EFBIG));
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "earlier");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
}

// The new file reaches the disk before it has any name, and its name reaches
// it after the rename, as strace shows: this test program runs itself under
// strace, writing the file named by the environment.
const char kTracedWrite[] = "NAVMELD_TRACED_WRITE";

TEST_P(WriteFileTest, FlushedBeforeItIsNamedAndItsFolderAfter) {
  if (const char* target = std::getenv(kTracedWrite)) {
    std::string error;
    EXPECT_EQ(writeAsParam(target, [](FILE* file) { return writeText(file, "traced"); }, &error),
              WriteOutcome::kWritten)
        << error;
    return;
  }
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt"), "earlier"));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_EQ(setenv(kTracedWrite, dir_.file("out.wpt").c_str(), 1), 0);
  std::vector<std::string> calls;
  std::string why;
  const bool traced = traceFileCalls({std::filesystem::read_symlink("/proc/self/exe").string(),
                                      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                                     dir_.path(), &calls, &why);
  unsetenv(kTracedWrite);
  if (!traced) GTEST_SKIP() << why;
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "traced");
  std::string trace;
  for (const std::string& call : calls) trace += call + "\n";
  EXPECT_EQ(flushOrderFault(calls, dir_.path(), dir_.file("out.wpt")), "") << trace;
}

// Writes `text` to `path` in a child in which the system call `call` fails
// with `error` (a seccomp filter); gives "OUTCOME:REASON", as the write gave
// them, or "no filter" where the child could not have one.
std::string writeWithFailingCall(NewFileWay way, long call, int error, const std::string& path,
                                 const std::string& text) {
  int result[2];
  if (pipe(result) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    std::string report = "no filter";
    if (failSystemCall(call, error)) {
      std::string reason;
      const WriteOutcome outcome =
          writeFileReplacing(way, path, [&](FILE* file) { return writeText(file, text); }, &reason);
      report = std::to_string(int(outcome)) + ":" + reason;
    }
    _exit(::write(result[1], report.data(), report.size()) == ssize_t(report.size()) ? 0 : 1);
  }
  close(result[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
  close(result[0]);
  waitpid(child, nullptr, 0);
  return report;
}

// A folder that cannot be flushed after the rename (fsync fails): the new
// file stands in place, and the write says so, with the reason, not that
// nothing was written.
TEST_P(WriteFileTest, FolderThatCannotBeFlushedLeavesTheFileInPlaceAndSaysSo) {
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt"), "earlier"));
  EXPECT_EQ(writeWithFailingCall(GetParam(), SYS_fsync, EIO, dir_.file("out.wpt"), "new"),
            std::to_string(int(WriteOutcome::kWrittenNotFlushed)) + ":" + std::strerror(EIO));
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "new");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
}

// Without /proc, and without the right to link a file by its descriptor
// (linkat fails with ENOENT, as the system then has it), the new file is
// made under a temporary name instead, and the write succeeds.
TEST(WriteFileWithoutProcTest, NoRightToLinkByDescriptorFallsBackToANamedFile) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.file("out.wpt"), "earlier"));
  const std::string report =
      writeWithFailingCall(NewFileWay::kWithoutProc, SYS_linkat, ENOENT, dir.file("out.wpt"), "new");
  EXPECT_EQ(report, std::to_string(int(WriteOutcome::kWritten)) + ":");
  EXPECT_EQ(readFileBytes(dir.file("out.wpt")), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wpt"});
}

// What the handler of a signal that ends the program does in the middle of a
// write. A named temporary file is removed, and the write then cannot put it
// in place; a nameless one has nothing to remove (the system drops it with
// the program), and the write goes on.
TEST_P(WriteFileTest, PendingFileIsRemovedForAnEndingSignal) {
  const bool nameless = GetParam() != NewFileWay::kNamed;
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt"), "earlier"));
  std::string error;
  std::vector<std::string> during;
  const bool written = writeAsParam(
                           dir_.file("out.wpt"),
                           [&](FILE* file) {
                             writeText(file, "new");
                             during = dir_.entries();
                             removePendingTempFile();
                             return true;
                           },
                           &error) == WriteOutcome::kWritten;
  EXPECT_EQ(during.size(), nameless ? 1u : 2u);
  EXPECT_EQ(written, nameless);
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), nameless ? "new" : "earlier");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.wpt"});
}
#endif

// The temporary name is predictable (".PID-N.tmp"): another user of the
// folder can put a file of their own there, or a link to a file elsewhere.
// Neither is written through, emptied or replaced; the write takes another
// name.
TEST_P(WriteFileTest, WhatStandsAtTheTemporaryNameIsNeverWrittenThrough) {
  TempDir elsewhere;
  ASSERT_TRUE(writeBytes(elsewhere.file("target"), "kept"));
#ifdef _WIN32
  const std::string pid = std::to_string(GetCurrentProcessId());
#else
  const std::string pid = std::to_string(getpid());
#endif
  const std::string planted[] = {"." + pid + "-0.tmp", "." + pid + "-1.tmp"};
  ASSERT_TRUE(writeBytes(dir_.file(planted[0]), "theirs"));
#ifdef _WIN32
  ASSERT_TRUE(writeBytes(dir_.file(planted[1]), "theirs too"));
#else
  ASSERT_EQ(symlink(elsewhere.file("target").c_str(), dir_.file(planted[1]).c_str()), 0);
#endif
  std::string error;
  ASSERT_TRUE(write("out.wpt", "ours", &error)) << error;
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), "ours");
  EXPECT_EQ(readFileBytes(dir_.file(planted[0])), "theirs");
#ifdef _WIN32
  EXPECT_EQ(readFileBytes(dir_.file(planted[1])), "theirs too");
#else
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file(planted[1])));
#endif
  EXPECT_EQ(readFileBytes(elsewhere.file("target")), "kept");
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"target"});
}

INSTANTIATE_TEST_SUITE_P(NewFile, WriteFileTest,
                         ::testing::Values(NewFileWay::kAsTheSystemAllows, NewFileWay::kWithoutProc,
                                           NewFileWay::kNamed),
                         [](const ::testing::TestParamInfo<NewFileWay>& param) {
                           switch (param.param) {
                             case NewFileWay::kAsTheSystemAllows:
                               return std::string("Nameless");
                             case NewFileWay::kWithoutProc:
                               return std::string("NamelessWithoutProc");
                             case NewFileWay::kNamed:
                               break;
                           }
                           return std::string("Named");
                         });

}  // namespace
