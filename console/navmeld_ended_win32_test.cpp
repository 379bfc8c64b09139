// Tests of how navmeld.exe ends on Windows in the middle of writing its
// result: ended by another program (TerminateProcess), or by its console
// being closed. Each time the earlier result stays whole and no temporary
// file is left. (Wine hands a console's Ctrl+C to a program whose input is
// redirected only once it reads the console, at the key wait, after the
// write; so there is no test of Ctrl+C in the middle of it.)
// navmeld.exe is expected beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "navmeld_run_win32.h"

namespace {

bool isTempFile(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0; }

const char kEarlier[] = "an earlier result";

// A fresh folder holding the pair and an earlier result of its merge.
void put(NavmeldRun& run, const std::string& pair) {
  ASSERT_TRUE(writeBytes(run.file("a.wpt"), pair));
  ASSERT_TRUE(writeBytes(run.file("b.wpt"), pair));
  ASSERT_TRUE(writeBytes(run.file("mcombined.wpt"), kEarlier));
}

// Waits until navmeld.exe writes its result: a new file stands beside it.
bool waitForTheWrite(const NavmeldRun& run) {
  for (DWORD waited = 0; waited < kPatienceMs; ++waited) {
    for (const std::string& name : run.folder().entries())
      if (isTempFile(name)) return true;
    if (!run.running()) return false;
    Sleep(1);
  }
  return false;
}

// The names in the folder once navmeld.exe has ended and the system has let
// go of its files, which may take a moment after the process has ended.
std::vector<std::string> entriesAfter(const NavmeldRun& run) {
  std::vector<std::string> entries;
  for (DWORD waited = 0; waited < 5000; waited += 20) {
    entries = run.folder().entries();
    bool settled = true;
    for (const std::string& name : entries) settled = settled && !isTempFile(name);
    if (settled) break;
    Sleep(20);
  }
  return entries;
}

// Two files of 511 waypoints with 20 000 paths each: a 40 MB result, whose
// writing takes long enough to be cut at random moments.
std::string largeFile() {
  WptFile file;
  file.mapname = "m";
  WptWaypoint w;
  w.paths.assign(20000, 1);
  file.waypoints.assign(511, w);
  return encodeWpt(file);
}

// Two files of 511 waypoints without paths: writing their merge prints some
// 90 KB of warnings, so navmeld.exe stops in the middle of the write when
// nobody reads its output.
std::string loudFile() {
  WptFile file;
  file.mapname = "m";
  file.waypoints.assign(511, WptWaypoint());
  return encodeWpt(file);
}

// Ended at a random moment from the start of its write on, navmeld.exe
// leaves the earlier result or the whole new one, as on POSIX systems: a
// TerminateProcess that lands after the rename (at the key wait, say) finds
// the new result in place, rightly. One moment leaves the whole new file
// under its temporary name beside the earlier result: from the system no
// longer deleting it to its rename.
TEST(EndedTest, TerminateProcessAtAnyMomentOfTheWrite) {
  const std::string pair = largeFile();
  const size_t wholeSize = 2 * pair.size() - 52 - 256 - 8;
  std::mt19937 random(std::random_device{}());
  int cut = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    NavmeldRun run;
    put(run, pair);
    ASSERT_TRUE(run.start(CREATE_NO_WINDOW));
    ASSERT_TRUE(run.input("a.wpt\r\nb.wpt\r\n"));
    ASSERT_TRUE(waitForTheWrite(run)) << run.output();
    Sleep(DWORD(random() % 40));
    TerminateProcess(run.process(), 99);
    const long status = run.exitStatus();
    EXPECT_TRUE(status == 99 || status == 0) << status;
    bool namedNotPlaced = false;
    for (const std::string& name : entriesAfter(run)) {
      if (isTempFile(name) && readFileBytes(run.file(name)).size() == wholeSize) {
        namedNotPlaced = true;
        EXPECT_TRUE(DeleteFileA(run.file(name).c_str()));
      }
    }
    EXPECT_EQ(run.folder().entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt", "out.txt"}));
    const std::string result = readFileBytes(run.file("mcombined.wpt"));
    if (namedNotPlaced) {
      EXPECT_EQ(result, kEarlier);
    } else if (result == kEarlier) {
      ++cut;
      EXPECT_EQ(status, 99) << "ended by itself without its result";
    } else {
      EXPECT_EQ(result.size(), wholeSize) << "a result that is neither the earlier one nor the whole new one";
    }
  }
  EXPECT_GT(cut, 0) << "no run was ended in the middle of its write";
}

// Closing a console ends the programs on it. The test program attaches to
// navmeld.exe's console while navmeld.exe waits for its names, and closes
// the console's window once navmeld.exe writes its result, stopped there
// because nobody reads its output.
TEST(EndedTest, ClosingTheConsoleInTheMiddleOfTheWrite) {
  NavmeldRun run;
  put(run, loudFile());
  ASSERT_TRUE(run.start(CREATE_NEW_CONSOLE, true));
  ASSERT_TRUE(run.attach());
  HWND console = GetConsoleWindow();
  SetConsoleCtrlHandler(nullptr, TRUE);
  bool writing = run.input("a.wpt\r\nb.wpt\r\n") && waitForTheWrite(run);
  bool closed = writing && console && PostMessageW(console, WM_CLOSE, 0, 0);
  run.detach();
  SetConsoleCtrlHandler(nullptr, FALSE);
  ASSERT_TRUE(writing);
  ASSERT_TRUE(closed);
  EXPECT_NE(run.exitStatus(), -1) << "did not end";
  EXPECT_EQ(entriesAfter(run), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
  EXPECT_EQ(readFileBytes(run.file("mcombined.wpt")), kEarlier);
}

}  // namespace
