// Tests of the check of navmeld's result against the merge that was
// checked: real files built byte by byte, merged with the loader and
// written with the writer as navmeld does, then loaded back; and the removal
// of a result that is no longer the file written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "folder_files.h"
#include "input_file.h"
#include "messages.h"
#include "result_check.h"
#include "test_support.h"
#include "waypoint_file.h"
#include "waypoint_writer.h"
#include "wpt_builder.h"

namespace {

// Three waypoints that link to one another and one pair entry, so a merge that starts with this
// file has its boundary at waypoint 3 and pair 1. Each call returns a new value, which a test can
// change without touching the next one's.
WptFile axisFile() {
  WptFile f;
  f.mapname = "dod_check";
  f.description = "axis side";
  f.pairs = {{0, 2}};
  f.waypoints = {waypointAt(1, 2, {1}), waypointAt(3, 4, {0, 2}), waypointAt(5, 6, {0}, kWptWayBit, {0})};
  // Sets the way flag on a waypoint that was given no ways, so a flag without a list beside it is
  // covered too.
  f.waypoints[0].flags = kWptWayBit;
  return f;
}

// Merged after the three Axis waypoints, these two stand at 3 and 4 of the store.
WptFile alliesFile() {
  WptFile f;
  f.mapname = "dod_check";
  f.pairs = {{1, 0}};
  f.waypoints = {waypointAt(7, 8, {1}, kWptWayBit, {1}), waypointAt(9, 10, {0}, kWptWayBit)};
  return f;
}

class ResultCheckTest : public testing::Test {
 protected:
  // Messages go to a sink that drops them while a test runs; TearDown unsets it, so the setting
  // does not outlast the test.
  void SetUp() override { setMessageSink([](const char*, void*) {}, nullptr); }
  void TearDown() override { setMessageSink(nullptr, nullptr); }

  // The two files loaded as the check loads them, what the first brought
  // noted.
  CheckedMerge check(const WptFile& axis, const WptFile& allies) {
    // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, which a helper
    // that returns one cannot do.
    EXPECT_TRUE(writeBytes(dir.file("a_axis.wpt"), encodeWpt(axis)));
    EXPECT_TRUE(writeBytes(dir.file("a_allies.wpt"), encodeWpt(allies)));
    auto store = std::make_shared<WaypointStore>();
    CheckedMerge merge;
    EXPECT_TRUE(loadWaypointFile(*store, dir.file("a_axis.wpt").c_str(), false));
    // Both counts must be taken between the two loads. After the second the store holds both
    // files, 5 waypoints and 2 pairs here, and where the first file's part ends could no longer be
    // told.
    merge.firstCount = store->waypointCount;
    merge.firstPairs = store->pairCount;
    EXPECT_TRUE(loadWaypointFile(*store, dir.file("a_allies.wpt").c_str(), true));
    merge.store = store;
    return merge;
  }
  // What navmeld writes of the pair, loaded back as meldpanel loads it.
  std::unique_ptr<WaypointStore> navmeldResult(const WptFile& axis, const WptFile& allies) {
    EXPECT_TRUE(writeBytes(dir.file("b_axis.wpt"), encodeWpt(axis)));
    EXPECT_TRUE(writeBytes(dir.file("b_allies.wpt"), encodeWpt(allies)));
    auto merged = std::make_unique<WaypointStore>();
    EXPECT_TRUE(loadWaypointFile(*merged, dir.file("b_axis.wpt").c_str(), false));
    EXPECT_TRUE(loadWaypointFile(*merged, dir.file("b_allies.wpt").c_str(), true));
    // Set after both loads and before the write, so the result carries this description whatever
    // the Axis file's said; the "x" case in the table below counts on that.
    setCombinedDescription(*merged);
    EXPECT_TRUE(writeCombinedFile(*merged, dir.file("result").c_str(), true));
    auto result = std::make_unique<WaypointStore>();
    // The writer was given "result" and the file is read as "result.wpt". It is loaded as a single
    // file, not appended, into a store of its own, so the comparison sees only what went through
    // the file.
    EXPECT_TRUE(loadWaypointFile(*result, dir.file("result.wpt").c_str(), false, nullptr, kMaxSlots));
    return result;
  }
  TempDir dir;
};

TEST_F(ResultCheckTest, NamesTheFileWhosePartOfTheResultDiffers) {
  struct Case {
    const char* what;
    // Changes copies of the two files before they are merged, so a difference reaches the
    // comparison through the writer and the loader.
    std::function<void(WptFile* axis, WptFile* allies)> change;  // what navmeld read instead
    MergePart part;
  };
  // The Axis file wins when both could be blamed. With one Axis waypoint more, the Allies
  // waypoints move from 3 and 4 to 4 and 5, yet the answer is kFirst, as it is when a flag differs
  // in each file.
  const Case cases[] = {
      {"nothing changed", [](WptFile*, WptFile*) {}, MergePart::kNone},
      {"the Axis file's description, which navmeld replaces", [](WptFile* a, WptFile*) { a->description = "x"; },
       MergePart::kNone},
      {"an Allies waypoint more", [](WptFile*, WptFile* b) { b->waypoints.push_back(waypointAt(1, 1, {0})); },
       MergePart::kSecond},
      {"an Allies waypoint less", [](WptFile*, WptFile* b) { b->waypoints.pop_back(); }, MergePart::kSecond},
      {"an Allies path", [](WptFile*, WptFile* b) { b->waypoints[1].paths = {1}; }, MergePart::kSecond},
      {"an Allies way", [](WptFile*, WptFile* b) { b->waypoints[0].ways = {0}; }, MergePart::kSecond},
      {"an Allies flag", [](WptFile*, WptFile* b) { b->waypoints[1].flags |= 0x40; }, MergePart::kSecond},
      {"an Allies pair", [](WptFile*, WptFile* b) { b->pairs = {{0, 1}}; }, MergePart::kSecond},
      {"an Allies pair more", [](WptFile*, WptFile* b) { b->pairs.push_back({1, 1}); }, MergePart::kSecond},
      {"the Allies map name, which navmeld does not keep", [](WptFile*, WptFile* b) { b->mapname = "dod_other"; },
       MergePart::kNone},
      {"an Axis origin", [](WptFile* a, WptFile*) { a->waypoints[1].origin[2] ^= 1; }, MergePart::kFirst},
      {"an Axis path", [](WptFile* a, WptFile*) { a->waypoints[0].paths = {2}; }, MergePart::kFirst},
      {"an Axis pair", [](WptFile* a, WptFile*) { a->pairs = {{1, 2}}; }, MergePart::kFirst},
      {"the Axis map name", [](WptFile* a, WptFile*) { a->mapname = "dod_other"; }, MergePart::kFirst},
      {"an Axis waypoint more, which moves the Allies part",
       [](WptFile* a, WptFile*) { a->waypoints.push_back(waypointAt(0, 0, {0})); }, MergePart::kFirst},
      {"an Axis waypoint less", [](WptFile* a, WptFile*) { a->waypoints.pop_back(); }, MergePart::kFirst},
      {"both files", [](WptFile* a, WptFile* b) { a->waypoints[0].flags = 0, b->waypoints[0].flags = 0; },
       MergePart::kFirst},
  };
  const CheckedMerge checked = check(axisFile(), alliesFile());
  // The cases rest on this boundary: with wrong counts, a difference could be put down to the
  // other file.
  ASSERT_EQ(checked.firstCount, 3);
  ASSERT_EQ(checked.firstPairs, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies for each case, so that no change carries over into the next.
    WptFile axis = axisFile(), allies = alliesFile();
    c.change(&axis, &allies);
    EXPECT_EQ(differingPart(checked, *navmeldResult(axis, allies)), c.part);
  }
}

TEST_F(ResultCheckTest, ADescriptionOtherThanNavmeldsIsNoMergeOfTheCheckedFiles) {
  const CheckedMerge checked = check(axisFile(), alliesFile());
  std::unique_ptr<WaypointStore> result = navmeldResult(axisFile(), alliesFile());
  // Makes sure that the result matches first, so the flipped bit below is the only thing that can
  // change the answer.
  ASSERT_EQ(differingPart(checked, *result), MergePart::kNone);
  result->description[0] ^= 1;
  EXPECT_EQ(differingPart(checked, *result), MergePart::kFirst);
}

// The removal of a result goes by the file's identity, never by its name.
TEST(RemoveIfSameFile, RemovesOnlyTheFileOfTheIdentity) {
  TempDir dir;
  const std::string name = dir.file("dod_checkcombined.wpt");
  // Takes the stamp from the opened file. When the open fails, the test is marked failed and the
  // stamp comes back as constructed.
  auto identityOf = [](const std::string& path) {
    FileStamp stamp;
    std::string error;
    FILE* file = openRegularFile(path.c_str(), &stamp, &error);
    EXPECT_TRUE(file) << error;
    if (file) std::fclose(file);
    return stamp;
  };
  ASSERT_TRUE(writeBytes(name, "written"));
  const FileStamp written = identityOf(name);
  std::string error;

  // Another file put at the name since: kept, and nothing else is left.
  ASSERT_TRUE(writeBytes(dir.file("other"), "the user's"));
  // The other file was created while the first still existed, so the two cannot share an identity;
  // a file created after the removal might be given the freed one. The name is cleared first
  // because a rename onto an existing file fails on Windows.
  ASSERT_EQ(std::remove(name.c_str()), 0);
  ASSERT_EQ(std::rename(dir.file("other").c_str(), name.c_str()), 0);
  EXPECT_EQ(removeIfSameFile(name, written, &error), Removal::kAnotherFile);
  EXPECT_EQ(readFileBytes(name), "the user's");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"dod_checkcombined.wpt"});

  // The same name gives both answers: no for the stamp of the file that stood there before, yes
  // for that of the file there now.
  EXPECT_FALSE(isFileOfIdentity(name, written));
  EXPECT_TRUE(isFileOfIdentity(name, identityOf(name)));

  // Nothing at the name: nothing to remove.
  ASSERT_EQ(std::remove(name.c_str()), 0);
  // A missing file gives the same answer as a replaced one, not a removal.
  EXPECT_EQ(removeIfSameFile(name, written, &error), Removal::kAnotherFile);

  // The file itself: removed, with nothing left beside it.
  ASSERT_TRUE(writeBytes(name, "written again"));
  // The stamp is taken anew, since this file was created after `written` was noted.
  EXPECT_EQ(removeIfSameFile(name, identityOf(name), &error), Removal::kRemoved) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

}  // namespace
