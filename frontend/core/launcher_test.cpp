// Tests of the real launcher in a scratch folder: the files it sees and
// writes, the waypoint files checked with navmeld's own loader, and the
// whole core against it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher.h"
#include "main_window_core.h"
#include "meldpanel_fakes.h"
#include "result_check.h"
#include "test_support.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "waypoint_writer.h"
#include "wpt_builder.h"
#ifdef _WIN32
#include "wide_path.h"
#endif

namespace {

// The real launcher works in the working folder: a scratch folder while
// the test runs.
class RealLauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override { std::filesystem::current_path(saved_); }
  void put(const std::string& name) { ASSERT_TRUE(writeBytes(dir.file(name), "")); }
  void makeFolder(const std::string& name) { ASSERT_TRUE(std::filesystem::create_directory(dir.file(name))); }
  TempDir dir;
  std::filesystem::path saved_;
};

TEST_F(RealLauncherTest, SeesPlainFilesWritesAndRefusesAMissingScript) {
  put("a_axis.wpt");
  makeFolder("folder_axis.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  EXPECT_TRUE(launcher->isPlainFile("a_axis.wpt"));
  EXPECT_FALSE(launcher->isPlainFile("folder_axis.wpt"));
  EXPECT_FALSE(launcher->isPlainFile("gone_axis.wpt"));

  std::string error;
  ASSERT_TRUE(launcher->writeFile("input.txt", "a\r\nb\r\n \r\n", &error)) << error;
  EXPECT_EQ(readFileBytes(dir.file("input.txt")), "a\r\nb\r\n \r\n");
  EXPECT_FALSE(launcher->writeFile("folder_axis.wpt", "x", &error));
  EXPECT_FALSE(error.empty());

  error.clear();
  EXPECT_EQ(launcher->startScript("runme.bat", "", &error), nullptr);
  EXPECT_NE(error.find("runme.bat"), std::string::npos) << error;
}

// The real launcher reads a file as navmeld does, with its loader, and
// says nothing on standard output; the store is left empty.
TEST_F(RealLauncherTest, ChecksFilesWithNavmeldsOwnLoader) {
  const WptFile good = twoWaypointMap("dod_k");
  WptFile many = good;
  many.count = 600;
  WptFile newer = good;
  newer.version = 9;
  ASSERT_TRUE(writeBytes(dir.file("k_axis.wpt"), encodeWpt(good)));
  ASSERT_TRUE(writeBytes(dir.file("k_allies.wpt"), encodeWpt(good)));
  ASSERT_TRUE(writeBytes(dir.file("cut_allies.wpt"), encodeWpt(good).substr(0, 300)));
  ASSERT_TRUE(writeBytes(dir.file("many_allies.wpt"), encodeWpt(many)));
  ASSERT_TRUE(writeBytes(dir.file("new_allies.wpt"), encodeWpt(newer)));
  ASSERT_TRUE(writeBytes(dir.file("text_allies.wpt"), "not a waypoint file"));
  makeFolder("folder_allies.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());

  StdoutCapture out;
  const std::vector<WaypointCheck> pair = launcher->checkWaypointFiles({"k_axis.wpt", "k_allies.wpt"});
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].refusal, LoadRefusal::kNone);
  EXPECT_EQ(pair[0].mapname, "dod_k");
  EXPECT_EQ(pair[1].refusal, LoadRefusal::kNone);
  const struct {
    const char* name;
    LoadRefusal refusal;
    int32_t count, version;
  } cases[] = {
      {"cut_allies.wpt", LoadRefusal::kCutShort, 2, 7},
      {"many_allies.wpt", LoadRefusal::kTooManyWaypoints, 600, 7},
      {"new_allies.wpt", LoadRefusal::kTooNew, 2, 9},
      {"text_allies.wpt", LoadRefusal::kNotWaypointFile, 0, 0},
      {"folder_allies.wpt", LoadRefusal::kCannotOpen, 0, 0},
      {"gone_allies.wpt", LoadRefusal::kCannotOpen, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<WaypointCheck> checks = launcher->checkWaypointFiles({"k_axis.wpt", c.name});
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].refusal, LoadRefusal::kNone);
    EXPECT_EQ(checks[1].refusal, c.refusal);
    EXPECT_EQ(checks[1].count, c.count);
    EXPECT_EQ(checks[1].version, c.version);
    EXPECT_EQ(checks[1].mapname, "");
  }
  // The system's reason for a file that does not open.
#ifdef _WIN32
  // In the words of Windows.
  EXPECT_EQ(launcher->checkWaypointFiles({"gone_allies.wpt"})[0].reason,
            systemErrorText(ERROR_FILE_NOT_FOUND, kUtf8CodePage));
  EXPECT_EQ(launcher->checkWaypointFiles({"folder_allies.wpt"})[0].reason,
            systemErrorText(ERROR_ACCESS_DENIED, kUtf8CodePage));
#else
  EXPECT_EQ(launcher->checkWaypointFiles({"gone_allies.wpt"})[0].reason, "No such file or directory");
  EXPECT_EQ(launcher->checkWaypointFiles({"folder_allies.wpt"})[0].reason, "it is not a regular file");
#endif
  // After a refused first file, the next is read as a first file.
  EXPECT_EQ(launcher->checkWaypointFiles({"text_allies.wpt", "k_allies.wpt"})[1].refusal, LoadRefusal::kNone);
  EXPECT_EQ(out.finish(), "");
}

// The merge checked is kept, as navmeld's loader makes it; a result is
// loaded back with the identity of the file read, and the earlier one read
// whole.
TEST_F(RealLauncherTest, KeepsTheCheckedMergeAndLoadsTheResultWithItsIdentity) {
  WptFile axis = twoWaypointMap("dod_k");
  axis.pairs = {{0, 1}};
  WptFile allies = twoWaypointMap("dod_k");
  allies.waypoints.push_back(waypointAt(4, 4, {0}));
  ASSERT_TRUE(writeBytes(dir.file("k_axis.wpt"), encodeWpt(axis)));
  ASSERT_TRUE(writeBytes(dir.file("k_allies.wpt"), encodeWpt(allies)));
  ASSERT_TRUE(writeBytes(dir.file("text_allies.wpt"), "not a waypoint file"));
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  StdoutCapture out;

  CheckedMerge merge;
  launcher->checkWaypointFiles({"k_axis.wpt", "k_allies.wpt"}, &merge);
  ASSERT_TRUE(merge.store);
  EXPECT_EQ(merge.store->waypointCount, 5);
  EXPECT_EQ(merge.firstCount, 2);
  EXPECT_EQ(merge.firstPairs, 1);
  // The Allies file's links, shifted past the Axis file's waypoints.
  EXPECT_EQ(merge.store->pathHeads[4]->entries[0], 2);
  // A pair navmeld would not merge keeps nothing.
  CheckedMerge refused = merge;
  launcher->checkWaypointFiles({"k_axis.wpt", "text_allies.wpt"}, &refused);
  EXPECT_FALSE(refused.store);

  // What navmeld would write of the pair loads back as that merge.
  WaypointStore written{};
  ASSERT_TRUE(loadWaypointFile(written, "k_axis.wpt", false));
  ASSERT_TRUE(loadWaypointFile(written, "k_allies.wpt", true));
  setCombinedDescription(written);
  ASSERT_TRUE(writeCombinedFile(written, "dod_kcombined", true));
  FileStamp identity, expected;
  std::string error;
  const std::unique_ptr<WaypointStore> result = launcher->loadResult("dod_kcombined.wpt", &identity, &error);
  ASSERT_TRUE(result) << error;
  EXPECT_EQ(differingPart(merge, *result), MergePart::kNone);
  FILE* file = openRegularFile("dod_kcombined.wpt", &expected);
  ASSERT_TRUE(file);
  std::fclose(file);
  EXPECT_TRUE(isSameFileIdentity(identity, expected));
  EXPECT_EQ(launcher->loadResult("text_allies.wpt", &identity, &error), nullptr);
  EXPECT_FALSE(error.empty());

  std::string bytes;
  ASSERT_TRUE(launcher->readFile("dod_kcombined.wpt", &bytes, &error)) << error;
  EXPECT_EQ(bytes, readFileBytes(dir.file("dod_kcombined.wpt")));
  EXPECT_FALSE(launcher->readFile("gone.wpt", &bytes, &error));
  EXPECT_EQ(launcher->removeFile("dod_kcombined.wpt", identity, &error), Removal::kRemoved) << error;
  EXPECT_FALSE(fileExists(dir.file("dod_kcombined.wpt")));
  out.finish();
}

// The whole core against the real launcher in a scratch folder: Combine
// refuses a chosen file that went, and writes and starts nothing.
TEST_F(RealLauncherTest, ChosenFileThatWentStopsCombineBeforeAnythingIsWritten) {
  put("a_axis.wpt");
  put("b_allies.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  Events events;
  FakeView view(&events);
  MeldpanelCore core(&view, launcher.get(), dir.path());
  loadAndChoose(&core, &view, "a_axis.wpt", "b_allies.wpt");
  ASSERT_EQ(std::remove(dir.file("a_axis.wpt").c_str()), 0);
  core.cmdCombineClick();
  EXPECT_EQ(view.captions[5], "Combine failed: a_axis.wpt is gone");
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_NE(view.errors[0].find(dir.path()), std::string::npos);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b_allies.wpt"}));
  EXPECT_TRUE(view.consoles.empty());
}

}  // namespace

#ifndef _WIN32
namespace {

// wptview is started from the program folder alone, in the working folder,
// with the name after "--"; without one there, the launcher says which
// file is missing.
TEST_F(RealLauncherTest, PictureStartsWptviewOfTheProgramFolder) {
  TempDir programs;
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(programs.path());
  std::string error;
  EXPECT_FALSE(launcher->showPicture("dod_xcombined.wpt", &error));
  EXPECT_EQ(error, programs.file("wptview") + " is not there");
  // One in the working folder, or on the search path, is never run.
  ASSERT_TRUE(writeBytes(dir.file("wptview"), "#!/bin/sh\ntouch ran-from-working-folder\n"));
  std::filesystem::permissions(dir.file("wptview"), std::filesystem::perms::owner_all);
  EXPECT_FALSE(launcher->showPicture("dod_xcombined.wpt", &error));

  ASSERT_TRUE(writeBytes(programs.file("wptview"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.tmp && mv args.tmp args\n"));
  std::filesystem::permissions(programs.file("wptview"), std::filesystem::perms::owner_all);
  ASSERT_TRUE(launcher->showPicture("-dod_xcombined.wpt", &error)) << error;
  for (int i = 0; i < 3000 && !std::filesystem::exists(dir.file("args")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(readFileBytes(dir.file("args")), "--show\n--\n-dod_xcombined.wpt\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ran-from-working-folder")));

  // A program file that cannot be run: the system's reason.
  ASSERT_TRUE(writeBytes(programs.file("wptview"), "not a program"));
  EXPECT_FALSE(launcher->showPicture("dod_xcombined.wpt", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
#endif
