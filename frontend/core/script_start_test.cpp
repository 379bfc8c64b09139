// Tests of the script's start on POSIX with real programs: refusals that
// start nothing, a program run on a console of its own with its input
// handed on, navmeld's key wait answered through that console, and the end
// of a session.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "combine_files.h"
#include "script_start.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

class ScriptStart : public ::testing::Test {
 protected:
  // An executable shell script `name` in `folder` that runs `body`.
  static void program(const TempDir& folder, const std::string& name, const std::string& body) {
    ASSERT_TRUE(writeBytes(folder.file(name), "#!/bin/sh\n" + body + "\n"));
    ASSERT_EQ(chmod(folder.file(name).c_str(), 0755), 0);
  }
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    saved_ = buffer;
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

  // Everything the console shows until it closes, within a generous bound.
  static std::string readAll(ConsoleSession* session) {
    std::string text;
    char buffer[512];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      long n = session->readOutput(buffer, sizeof buffer);
      if (n < 0) break;
      if (n > 0) {
        text.append(buffer, size_t(n));
        continue;
      }
      pollfd p = {int(session->waitHandle()), POLLIN, 0};
      poll(&p, 1, 100);
    }
    return text;
  }
  static int waitForEnd(ConsoleSession* session) {
    int status = -2;
    for (int i = 0; i < 3000 && !session->ended(&status); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status;
  }

  // Starts `body` as navmeld, which first prints its process number; that
  // number, or 0 when it did not start or print it.
  pid_t startTellingItsNumber(const std::string& body, std::unique_ptr<ConsoleSession>* session) {
    program(programs_, "navmeld", body);
    if (!writeBytes(work_.file("runme.bat"), scriptFileText()) || !writeBytes(work_.file("input.txt"), "x")) return 0;
    std::string error;
    *session = startScript("runme.bat", programs_.path(), "x", &error);
    if (!*session) return 0;
    std::string text;
    char buffer[64];
    while (text.find('\n') == std::string::npos) {
      long n = (*session)->readOutput(buffer, sizeof buffer);
      if (n < 0) return 0;
      text.append(buffer, size_t(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid_t(std::stoi(text));
  }

  // True once `pid` is gone and collected (signals no longer reach it).
  static bool goneWithin(pid_t pid, std::chrono::seconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (kill(pid, 0) == 0 || errno != ESRCH) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  TempDir work_;      // the working directory
  TempDir programs_;  // the folder of meldpanel's own programs
  std::string saved_;
};

TEST_F(ScriptStart, PlantedProgramDoesNotRun) {
  program(work_, "navmeld", "echo planted > planted.txt");
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), scriptFileText()));
  ASSERT_TRUE(writeBytes(work_.file("input.txt"), inputFileText("a.wpt", "b.wpt")));
  std::string error;
  EXPECT_EQ(startScript("runme.bat", programs_.path(), inputFileText("a.wpt", "b.wpt"), &error), nullptr);
  EXPECT_EQ(error, "cannot start navmeld.exe: there is no program navmeld in " + programs_.path());
  EXPECT_FALSE(fileExists(work_.file("planted.txt")));
}

TEST_F(ScriptStart, RefusalsStartNothing) {
  program(programs_, "navmeld", "echo ran > ran.txt");
  ASSERT_TRUE(writeBytes(work_.file("input.txt"), "x"));
  const struct {
    const char* script;  // nullptr: no script file
    const char* error;
  } cases[] = {
      {nullptr, "cannot read runme.bat: No such file or directory"},
      {"navmeld.exe < input.txt\r\nnavmeld.exe < input.txt\r\n",
       "runme.bat is refused: it holds more than the one line \"PROGRAM < FILE\""},
      {"navmeld.exe < missing.txt\r\n", "cannot open missing.txt for navmeld.exe: No such file or directory"},
      {"navmeld.exe < fifo.txt\r\n", "cannot open fifo.txt for navmeld.exe: it is not a regular file"},
      {"navmeld.exe < folder\r\n", "cannot open folder for navmeld.exe: it is not a regular file"},
      {"other.exe < input.txt\r\n", "runme.bat is refused: it does not run navmeld.exe"},
      // A script swapped in after meldpanel wrote it: whatever else the
      // program folder holds (a shell, when installed in /usr/bin), it
      // does not run.
      {"sh < input.txt\r\n", "runme.bat is refused: it does not run navmeld.exe"},
      {"navmeld.exe.exe < input.txt\r\n", "runme.bat is refused: it does not run navmeld.exe"},
  };
  program(programs_, "sh", "echo ran > ran.txt");
  ASSERT_EQ(mkfifo(work_.file("fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(work_.file("folder").c_str(), 0755), 0);
  for (const auto& c : cases) {
    unlink("runme.bat");
    if (c.script) {
      ASSERT_TRUE(writeBytes(work_.file("runme.bat"), c.script));
    }
    std::string error;
    EXPECT_EQ(startScript("runme.bat", programs_.path(), "x", &error), nullptr) << c.script;
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(fileExists(work_.file("ran.txt")));

  // Nor does a FIFO in place of the script hold the window up.
  unlink("runme.bat");
  ASSERT_EQ(mkfifo(work_.file("runme.bat").c_str(), 0644), 0);
  std::string error;
  EXPECT_EQ(startScript("runme.bat", programs_.path(), "x", &error), nullptr);
  EXPECT_EQ(error, "cannot read runme.bat: it is not a regular file");
}

TEST_F(ScriptStart, ProgramThatCannotBeExecutedIsReported) {
  // Executable bits but no interpreter that exists.
  ASSERT_TRUE(writeBytes(programs_.file("navmeld"), "#!/nonexistent/interpreter\n"));
  ASSERT_EQ(chmod(programs_.file("navmeld").c_str(), 0755), 0);
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), scriptFileText()));
  ASSERT_TRUE(writeBytes(work_.file("input.txt"), "x"));
  std::string error;
  EXPECT_EQ(startScript("runme.bat", programs_.path(), "x", &error), nullptr);
  EXPECT_EQ(error, "cannot start " + programs_.file("navmeld") + ": No such file or directory");
}

TEST_F(ScriptStart, RunsWithInputFromTheFileOnAConsoleOfItsOwn) {
  // Standard input from the file, the working directory inherited, the
  // console a terminal that is the program's controlling terminal.
  program(programs_, "navmeld",
          "read first; echo \"first=$first\"; pwd; test -t 0 || echo stdin-is-no-tty;"
          " test -t 1 && echo stdout-is-tty; (: </dev/tty) 2>/dev/null && echo has-console; exit 3");
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), "navmeld.exe < names.txt\r\n"));
  ASSERT_TRUE(writeBytes(work_.file("names.txt"), "dod_axis.wpt\n"));
  std::string error;
  std::unique_ptr<ConsoleSession> session = startScript("runme.bat", programs_.path(), "dod_axis.wpt\n", &error);
  ASSERT_NE(session, nullptr) << error;
  std::string text = readAll(session.get());
  EXPECT_EQ(text, "first=dod_axis.wpt\r\n" + work_.path() + "\r\nstdin-is-no-tty\r\nstdout-is-tty\r\nhas-console\r\n");
  EXPECT_EQ(waitForEnd(session.get()), 3);
  session.reset();
}

TEST_F(ScriptStart, KeyWaitOfNavmeldIsAnsweredThroughTheConsole) {
  const WptFile axis = twoWaypointMap("dod_k");
  ASSERT_TRUE(writeBytes(work_.file("k_axis.wpt"), encodeWpt(axis)));
  ASSERT_TRUE(writeBytes(work_.file("k_allies.wpt"), encodeWpt(axis)));
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), scriptFileText()));
  ASSERT_TRUE(writeBytes(work_.file("input.txt"), inputFileText("k_axis.wpt", "k_allies.wpt")));
  std::string navmeld = NAVMELD_PATH;
  std::string folder = navmeld.substr(0, navmeld.rfind('/'));

  std::string error;
  std::unique_ptr<ConsoleSession> session =
      startScript("runme.bat", folder, inputFileText("k_axis.wpt", "k_allies.wpt"), &error);
  ASSERT_NE(session, nullptr) << error;
  // Until a key comes, navmeld waits on its console.
  std::string text;
  char buffer[512];
  for (int i = 0; i < 300 && text.find("Press any key to exit") == std::string::npos; ++i) {
    long n = session->readOutput(buffer, sizeof buffer);
    ASSERT_GE(n, 0) << text;
    if (n > 0) text.append(buffer, size_t(n));
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(text.find("Press any key to exit\r\n"), std::string::npos) << text;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status;
  EXPECT_FALSE(session->ended(&status));

  ASSERT_TRUE(session->typeKeys("\r", &error)) << error;
  EXPECT_EQ(readAll(session.get()), "");
  EXPECT_EQ(waitForEnd(session.get()), 0);
  EXPECT_TRUE(fileExists(work_.file("dod_kcombined.wpt")));
  session.reset();
}

TEST_F(ScriptStart, InputChangedBeforeTheStartIsRefused) {
  // Another program (a second meldpanel in the same folder) puts its own
  // input.txt in place between meldpanel's write and the start.
  program(programs_, "navmeld", "echo ran > ran.txt");
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), scriptFileText()));
  const std::string written = inputFileText("a_axis.wpt", "a_allies.wpt");
  for (const std::string& swapped : {inputFileText("b_axis.wpt", "a_allies.wpt"), written + "x", std::string()}) {
    ASSERT_TRUE(writeBytes(work_.file("other.txt"), swapped));
    ASSERT_EQ(rename(work_.file("other.txt").c_str(), work_.file("input.txt").c_str()), 0);
    std::string error;
    EXPECT_EQ(startScript("runme.bat", programs_.path(), written, &error), nullptr);
    EXPECT_EQ(error, "input.txt no longer holds what meldpanel wrote: it was changed before navmeld started");
  }
  EXPECT_FALSE(fileExists(work_.file("ran.txt")));
}

TEST_F(ScriptStart, InputChangedAfterTheCheckIsNotWhatTheProgramReads) {
  // Another program puts another file at the name, or writes into the file
  // itself, the same file that the start read to check it: in the moment
  // between the check and the start, or once the program runs (it reads
  // its input a moment after it starts).
  program(programs_, "navmeld", "sleep 0.3; cat");
  ASSERT_TRUE(writeBytes(work_.file("runme.bat"), scriptFileText()));
  const std::string written = inputFileText("a_axis.wpt", "a_allies.wpt");
  const std::string other = inputFileText("evil_axis.wpt", "evil_allies.wpt") + "more";
  auto change = [&](bool inPlace) {
    if (inPlace) {
      const int fd = open(work_.file("input.txt").c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(pwrite(fd, other.data(), other.size(), 0), ssize_t(other.size()));
      ASSERT_EQ(ftruncate(fd, off_t(other.size())), 0);
      close(fd);
    } else {
      ASSERT_TRUE(writeBytes(work_.file("other.txt"), other));
      ASSERT_EQ(rename(work_.file("other.txt").c_str(), work_.file("input.txt").c_str()), 0);
    }
  };
  for (bool started : {false, true}) {
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(inPlace ? "rewritten in place" : "replaced") +
                   (started ? " after the start" : " before the start"));
      ASSERT_TRUE(writeBytes(work_.file("input.txt"), written));
      CheckedScript checked;
      std::string error;
      ASSERT_TRUE(checkScript("runme.bat", programs_.path(), written, &checked, &error)) << error;
      if (!started) change(inPlace);
      std::unique_ptr<ConsoleSession> session = startCheckedScript(checked, &error);
      ASSERT_NE(session, nullptr) << error;
      if (started) change(inPlace);
      EXPECT_EQ(readAll(session.get()), "a_axis.wpt\r\r\na_allies.wpt\r\r\n \r\r\n");
      EXPECT_EQ(waitForEnd(session.get()), 0);
    }
  }
}

TEST_F(ScriptStart, NoOtherProcessCanWriteWhatTheProgramReads) {
  // Not even through the program's own standard input, as /proc opens it:
  // opened for writing (without truncating, which the other seals refuse
  // already), a write of the same length is refused by the write seal. The
  // program reads its input once the attempt is over ("go").
  std::unique_ptr<ConsoleSession> session;
  pid_t pid = startTellingItsNumber("echo $$; while [ ! -e go ]; do sleep 0.01; done; cat", &session);
  ASSERT_GT(pid, 0);
  const int fd = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_WRONLY);
  const int openError = errno;
  // A system that refuses to open a sealed file for writing refuses it for
  // its seal; anything else is a failure of the test, not a refusal.
  ASSERT_TRUE(fd >= 0 || openError == EPERM) << std::strerror(openError);
  if (fd >= 0) {
    EXPECT_EQ(pwrite(fd, "y", 1, 0), -1);
    EXPECT_EQ(errno, EPERM);
    close(fd);
  }
  ASSERT_TRUE(writeBytes(work_.file("go"), ""));
  EXPECT_EQ(readAll(session.get()), "x");
  session.reset();
}

TEST_F(ScriptStart, EndingTheSessionEndsAndCollectsARunningProgram) {
  std::unique_ptr<ConsoleSession> session;
  pid_t pid = startTellingItsNumber("echo $$; exec sleep 60", &session);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, 0), 0);
  session.reset();
  // Gone, and collected: a process left unreaped would still take signals.
  EXPECT_TRUE(goneWithin(pid, std::chrono::seconds(10)));
}

TEST_F(ScriptStart, EndingTheSessionDoesNotWaitForAProgramThatStays) {
  // A program that outlives its terminal's hang-up: ending its session
  // returns at once, and the program is killed and collected after the
  // grace, while the caller goes on.
  std::unique_ptr<ConsoleSession> session;
  pid_t pid = startTellingItsNumber("trap '' HUP; echo $$; exec sleep 60", &session);
  ASSERT_GT(pid, 0);
  session.reset();
  EXPECT_EQ(kill(pid, 0), 0) << "still there when the call returned";
  EXPECT_TRUE(goneWithin(pid, std::chrono::seconds(10)));
}

}  // namespace
