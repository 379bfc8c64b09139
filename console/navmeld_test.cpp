// End-to-end tests of the navmeld program: scripted standard input, its
// exact output, the file it writes and its exit status.
//
// The same cases run against navmeld.exe under Wine when NAVMELD_WINE_RUN
// names the command that runs a Windows program: its standard output is in
// the text mode of Windows, so every line ends with "\r\n" there.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "wpt_builder.h"

namespace {

#ifdef NAVMELD_WINE_RUN
const std::vector<std::string> kCommand = {NAVMELD_WINE_RUN, NAVMELD_PATH};
const char kLineEnd[] = "\r\n";
#else
const std::vector<std::string> kCommand = {NAVMELD_PATH};
const char kLineEnd[] = "\n";
#endif

// `text` with its line ends as the program under test writes them.
std::string lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

const char kFirstPrompt[] = "Please enter the name of the first .wpt file to combine:";
const char kSecondPrompt[] = "Please enter the name of the second .wpt file to combine:";
const char kPressAnyKey[] = "Press any key to exit\n";

WptWaypoint waypoint(uint32_t flags, std::vector<int16_t> paths, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = 0x44000000u + flags;
  w.origin[1] = 0x0a1a0a0du;  // CR LF, Ctrl-Z, LF: what a text-mode read or write would change
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

// Axis: three waypoints, a way between 0 and 1, waypoint 2 unreached.
WptFile axisFile(const std::string& mapname) {
  WptFile f;
  f.mapname = mapname;
  f.description = "axis";
  f.pairs = {{0, 1}};
  f.waypoints = {waypoint(0x00200000u, {1}, {1}), waypoint(0x00200000u, {0}, {0}), waypoint(0, {0})};
  return f;
}

// Allies: two waypoints; its 1 has no paths and is a camp (exempt).
WptFile alliesFile() {
  WptFile f;
  f.version = 6;
  f.mapname = "ignored";
  f.waypoints = {waypoint(0, {1, 0}), waypoint(0x00004000u, {})};
  return f;
}

// What navmeld writes for axisFile + alliesFile.
std::string mergedBytes(const std::string& mapname) {
  WptFile f;
  f.mapname = mapname;
  f.description = "Combined waypoints for\n\n" + mapname + "\n";
  f.pairs = {{0, 1}};
  f.waypoints = {waypoint(0x00200000u, {1}, {1}), waypoint(0x00200000u, {0}, {0}), waypoint(0, {0}),
                 waypoint(0, {4, 3}), waypoint(0x00004000u, {})};
  return encodeWpt(f);
}

class NavmeldTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const WptFile& file) { ASSERT_TRUE(writeBytes(dir_.file(name), encodeWpt(file))); }
  ProgramRun run(const std::string& input, long fileSizeLimit = 0) {
    return runDetached(kCommand, dir_.path(), input, fileSizeLimit);
  }
  TempDir dir_;
};

TEST_F(NavmeldTest, MergesTwoFilesIntoTheCombinedFile) {
  put("dod_x_axis.wpt", axisFile("dod_x"));
  put("dod_x_allies.wpt", alliesFile());
  ProgramRun r = run("dod_x_axis.wpt\r\ndod_x_allies.wpt\r\n \r\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: dod_x_axis.wpt\n" + kSecondPrompt +
                                "loading waypoint file: dod_x_allies.wpt\n"
                                "Saving dod_xcombined.wpt\n"
                                "WARNING: No paths leading to waypoint 2 !\n"
                                "Done!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir_.file("dod_xcombined.wpt")), mergedBytes("dod_x"));
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"dod_x_allies.wpt", "dod_x_axis.wpt", "dod_xcombined.wpt"}));
}

TEST_F(NavmeldTest, ExistingResultIsReplaced) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), std::string(5000, 'x')));
  ProgramRun r = run("a.wpt b.wpt");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), mergedBytes("m"));
}

TEST_F(NavmeldTest, FirstFileThatCannotBeLoadedEndsTheDialogue) {
  ProgramRun r = run("nothing.wpt\nb.wpt\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) +
                                "loading waypoint file: nothing.wpt\n"
                                "could not load nothing.wpt!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(NavmeldTest, SecondFileThatIsRefusedStillWritesTheFirst) {
  put("a.wpt", axisFile("dod_y"));
  WptFile big;
  big.waypoints.assign(512, waypoint(0, {0}));
  put("big.wpt", big);
  ProgramRun r = run("a.wpt\nbig.wpt\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                "loading waypoint file: big.wpt\n"
                                "Waypoint file use 512 waypoints! 512 per waypoint file is MAX!\n"
                                "Saving dod_ycombined.wpt\n"
                                "WARNING: No paths leading to waypoint 2 !\n"
                                "Done!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 1);
  WptFile expected = axisFile("dod_y");
  expected.description = "Combined waypoints for\n\ndod_y\n";
  EXPECT_EQ(readFileBytes(dir_.file("dod_ycombined.wpt")), encodeWpt(expected));
}

TEST_F(NavmeldTest, EmptyMapNameWritesCombinedWpt) {
  put("a.wpt", axisFile(""));
  put("b.wpt", alliesFile());
  ProgramRun r = run("a.wpt\nb.wpt\n");
  EXPECT_EQ(r.exitStatus, 0);
  std::string bytes = readFileBytes(dir_.file("combined.wpt"));
  EXPECT_EQ(bytes, mergedBytes(""));
  EXPECT_EQ(bytes.substr(52, 26), std::string("Combined waypoints for\n\n\n") + '\0');
}

TEST_F(NavmeldTest, MapNameCannotLeadOutOfTheWorkingDirectory) {
  put("a.wpt", axisFile("../escape"));
  put("b.wpt", alliesFile());
  ProgramRun r = run("a.wpt\nb.wpt\n");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find(lines("Saving .._escapecombined.wpt\n")), std::string::npos) << r.output;
  // The header and the description keep the map name as it is.
  EXPECT_EQ(readFileBytes(dir_.file(".._escapecombined.wpt")), mergedBytes("../escape"));
}

TEST_F(NavmeldTest, InputThatEndsBeforeANameWritesNothing) {
  put("a.wpt", axisFile("m"));
  ProgramRun none = run("  \n");
  EXPECT_EQ(none.output, lines(std::string(kFirstPrompt) + "ERROR: No file name given!\n" + kPressAnyKey));
  EXPECT_EQ(none.exitStatus, 1);

  ProgramRun one = run("a.wpt\n");
  EXPECT_EQ(one.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                  "ERROR: No file name given!\n" + kPressAnyKey));
  EXPECT_EQ(one.exitStatus, 1);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a.wpt"});
}

TEST_F(NavmeldTest, FailedWriteKeepsTheEarlierResult) {
  put("a.wpt", axisFile("m"));
  WptFile large = alliesFile();
  large.waypoints[0].paths.assign(4000, 0);  // the result outgrows the limit
  put("b.wpt", large);
  const std::string earlier = "an earlier result";
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), earlier));
  ProgramRun r = run("a.wpt\nb.wpt\n", 4096);
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                "loading waypoint file: b.wpt\n"
                                "Saving mcombined.wpt\n"
                                "WARNING: No paths leading to waypoint 2 !\n"
                                "ERROR: Could not write mcombined.wpt!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), earlier);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
}

#ifndef NAVMELD_WINE_RUN
// Wine does not take key presses from the terminal while standard input is
// redirected, so navmeld.exe's key wait is tested on a Windows console of
// its own instead (key_wait_win32_test.cpp).

// Reads from the pseudo-terminal until `text` has appeared or time is up.
bool readUntil(int master, const std::string& text, std::string* seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen->find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen->append(buffer, size_t(n));
  }
  return true;
}

TEST_F(NavmeldTest, KeyWaitReadsTheTerminalNotStandardInput) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  // More input than the two names: none of it may answer the key wait.
  ASSERT_TRUE(writeBytes(dir_.file("names.txt"), "a.wpt\nb.wpt\n \n\n\nmore\n"));

  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir_.path().c_str()) != 0) _exit(127);
    int in = open("names.txt", O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, 0);
    execl(NAVMELD_PATH, NAVMELD_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  ASSERT_TRUE(readUntil(master, "Press any key to exit", &seen)) << seen;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended without a key press";

  ASSERT_EQ(write(master, "k", 1), 1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    char buffer[512];
    if (poll(&p, 1, 20) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, size_t(n));
    }
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_EQ(done, pid) << "did not end on a key press";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string afterWait = seen.substr(seen.find("Press any key to exit") + 21);
  EXPECT_EQ(afterWait.find('k'), std::string::npos) << "the key was echoed: " << seen;
  close(master);
  EXPECT_TRUE(fileExists(dir_.file("mcombined.wpt")));
}
#endif

}  // namespace
