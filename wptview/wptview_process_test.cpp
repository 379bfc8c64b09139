// wptview as the system may start and end it: its report into a pipe that
// is closed early, signals and SIGKILL in the middle of its picture, the
// longest name a picture can have. Each time the picture is whole or the
// earlier one is left as it was, and no temporary file is left behind.
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "wpt_builder.h"

namespace {

class WptviewProcessTest : public ::testing::Test {
 protected:
  // Two files of 511 waypoints in a ring, each linking to the 60 after it: a
  // picture of some 8 MB, drawn long enough to be cut, and a report of some
  // 100 KB, more than a pipe holds.
  void SetUp() override {
    WptFile file;
    file.mapname = "m";
    for (int i = 0; i < 511; ++i) {
      std::vector<int16_t> paths;
      for (int k = 1; k <= 60; ++k) paths.push_back(int16_t((i + k) % 511));
      file.waypoints.push_back(waypointAt(float(i % 23) * 100, float(i / 23) * 100, paths));
    }
    ASSERT_TRUE(writeBytes(dir_.file("a.wpt"), encodeWpt(file)));
    ASSERT_TRUE(writeBytes(dir_.file("b.wpt"), encodeWpt(file)));
  }

  DetachedStart how(const std::string& picture) {
    DetachedStart start;
    start.command = {WPTVIEW_PATH, "a.wpt", "b.wpt", "-o", picture};
    start.folder = dir_.path();
    start.outputPath = io_.file("output");
    return start;
  }

  // The picture of an undisturbed run.
  std::string wholePicture() {
    ProgramRun r = runDetached({WPTVIEW_PATH, "a.wpt", "b.wpt", "-o", "whole.svg"}, dir_.path(), "");
    EXPECT_EQ(r.exitStatus, 0);
    std::string picture = readFileBytes(dir_.file("whole.svg"));
    std::remove(dir_.file("whole.svg").c_str());
    return picture;
  }

  // Waits until wptview writes its picture; false if it ended first.
  static bool waitForThePicture(pid_t pid, const std::string& folder) {
    while (!isWritingIn(pid, folder))
      if (hasEnded(pid)) return false;
    return true;
  }

  TempDir dir_;
  TempDir io_;  // its output, outside the folder
};

TEST_F(WptviewProcessTest, ReportIntoAClosedPipeStillLeavesTheWholePicture) {
  const std::string whole = wholePicture();
  DetachedStart piped = how("p.svg");
  piped.outputPipe = true;
  int out = -1;
  pid_t pid = startDetached(piped, &out);
  ASSERT_GT(pid, 0);
  char first[64];
  EXPECT_GT(read(out, first, sizeof first), 0);
  close(out);  // as `wptview ... | head -1` does
  int status = waitForEnd(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the report was cut short
  EXPECT_TRUE(readFileBytes(dir_.file("p.svg")) == whole);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "p.svg"}));
}

TEST_F(WptviewProcessTest, SignalInTheMiddleOfThePictureLeavesTheEarlierOne) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_TRUE(writeBytes(dir_.file("p.svg"), "earlier"));
    pid_t pid = startDetached(how("p.svg"));
    ASSERT_TRUE(waitForThePicture(pid, dir_.path()));
    kill(pid, signal);
    int status = waitForEnd(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(readFileBytes(dir_.file("p.svg")), "earlier");
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "p.svg"}));
  }
}

TEST_F(WptviewProcessTest, KilledAtAnyMomentOfThePictureLeavesNoTemporaryFile) {
  const std::string whole = wholePicture();
  std::mt19937 random(std::random_device{}());
  int cut = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(writeBytes(dir_.file("p.svg"), "earlier"));
    pid_t pid = startDetached(how("p.svg"));
    waitForThePicture(pid, dir_.path());
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    kill(pid, SIGKILL);
    waitForEnd(pid);
    const bool namedNotPlaced = removeNamedButNotPlaced(dir_.path(), whole);
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "p.svg"}));
    const std::string picture = readFileBytes(dir_.file("p.svg"));
    if (namedNotPlaced)
      EXPECT_EQ(picture, "earlier");
    else if (picture == "earlier")
      ++cut;
    else
      EXPECT_TRUE(picture == whole) << "a picture of " << picture.size() << " bytes";
  }
  EXPECT_GT(cut, 0) << "no run was killed in the middle of its picture";
}

// A folder that cannot be flushed after the rename (fsync fails, by a
// seccomp filter): the picture stands in place, and wptview says it is
// written, with a warning, and ends as a run that drew it.
TEST_F(WptviewProcessTest, PictureWhoseFolderIsNotFlushedIsWrittenWithAWarning) {
  const std::string whole = wholePicture();
  ASSERT_TRUE(writeBytes(dir_.file("p.svg"), "earlier"));
  DetachedStart failing = how("p.svg");
  failing.failingCall = SYS_fsync;
  const int status = waitForEnd(startDetached(failing));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string output = readFileBytes(io_.file("output"));
  EXPECT_NE(output.find("\nwptview: WARNING: p.svg was written, but its folder could not be flushed to the disk "
                        "(Input/output error); a power cut may still lose it!\n"),
            std::string::npos)
      << output.substr(output.size() > 300 ? output.size() - 300 : 0);
  EXPECT_EQ(output.find("wptview: could not"), std::string::npos);
  EXPECT_TRUE(readFileBytes(dir_.file("p.svg")) == whole);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "p.svg"}));
}

TEST_F(WptviewProcessTest, PictureNameOfTheLongestLengthWorks) {
  // Its temporary name is one of its own, not the picture's name and more.
  const std::string name = std::string(251, 'p') + ".svg";
  ProgramRun r = runDetachedApart({WPTVIEW_PATH, "a.wpt", "-o", name}, dir_.path(), "");
  EXPECT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", name}));
}

}  // namespace
