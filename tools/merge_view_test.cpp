/*
 * Checks what loadMergeView makes of one or two waypoint files: the merged view, the placement of
 * odd positions, and the messages of a refusal. Each test describes its files as WptFile values,
 * put encodes them into a scratch folder, and load reads them into the fixture's view_, refused_
 * and error_ while it watches standard output. The loader also keeps a store outside the fixture,
 * which is cleared after each test so that none sees the waypoints of another.
 */
#include "merge_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "link_warnings.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

class MergeViewTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the store is emptied however the test ended.
  void TearDown() override { clearStore(); }
  // A failed write is recorded but does not stop the test: the path is returned all the same.
  std::string put(const std::string& name, const WptFile& file) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(writeBytes(path, encodeWpt(file)));
    return path;
  }
  // Loads the files; nothing of the loader may reach standard output.
  bool load(const std::vector<std::string>& paths) {
    StdoutCapture out;
    bool loaded = loadMergeView(paths, &view_, &refused_, &error_);
    // finish puts standard output back before the check, so a failure message of the test itself
    // is not swallowed by the capture.
    EXPECT_EQ(out.finish(), "");
    return loaded;
  }
  TempDir dir_;
  MergeView view_;
  std::string refused_;
  std::vector<std::string> error_;
};

TEST_F(MergeViewTest, MergeHoldsBothFilesWithTheSecondShifted) {
  WptFile first;
  first.mapname = "dod_view";
  first.description = "first side";
  first.pairs = {{0, 1}};
  // Repeats, a link from waypoint 0 to itself, and entries that name no waypoint (7000 twice, -5)
  // are put in on purpose, to tell raw counts from cleaned lists.
  first.waypoints = {waypointAt(0, 0, {1, 1, 1, 0}, kWptWayBit, {1, 1}), waypointAt(10, 0, {0, 7000, -5, 7000}, kWptWayBit)};
  WptFile second;
  second.version = 6;
  second.description = "second side";
  // Both link to index 1 of their own file, which the merge turns into 3, as two waypoints stand
  // before them; the last one so links to itself.
  second.waypoints = {waypointAt(0, 10, {1}), waypointAt(10, 10, {1}, 0x00004000u)};
  ASSERT_TRUE(load({put("a.wpt", first), put("b.wpt", second)}));

  ASSERT_EQ(view_.sources.size(), 2u);
  EXPECT_EQ(view_.sources[0].version, 7);
  EXPECT_EQ(view_.sources[0].first, 0);
  EXPECT_EQ(view_.sources[0].count, 2);
  EXPECT_EQ(view_.sources[0].description, "first side");
  EXPECT_EQ(view_.sources[1].version, 6);
  EXPECT_EQ(view_.sources[1].first, 2);
  EXPECT_EQ(view_.sources[1].count, 2);
  EXPECT_EQ(view_.sources[1].description, "second side");
  EXPECT_EQ(view_.mapname, "dod_view");
  // With two files neither description survives: the text is made from the map name, which only
  // the first file gives.
  EXPECT_EQ(view_.description, "Combined waypoints for\n\ndod_view\n");
  // Raw entries, with repeats and strays: waypoint 0 counts 4 though it has two distinct targets.
  EXPECT_EQ(view_.pathEntries, 4u + 4u + 1u + 1u);
  EXPECT_EQ(view_.wayEntries, 2u);

  ASSERT_EQ(view_.waypoints.size(), 4u);
  const WaypointView& w0 = view_.waypoints[0];
  EXPECT_EQ(w0.pathEntries, 4u);
  EXPECT_EQ(w0.paths, (std::vector<int16_t>{0, 1}));  // distinct, ascending
  EXPECT_EQ(w0.ways, (std::vector<int16_t>{1}));
  // A link to itself counts here: 0 is reached by its own last entry and by the first entry of
  // waypoint 1.
  EXPECT_EQ(w0.reachedFrom, (std::vector<int16_t>{0, 1}));
  const WaypointView& w1 = view_.waypoints[1];
  EXPECT_EQ(w1.paths, (std::vector<int16_t>{0}));
  // strayEntries counts 7000 twice, while strays lists it once, in ascending order.
  EXPECT_EQ(w1.strayEntries, 3u);
  EXPECT_EQ(w1.strays, (std::vector<int16_t>{-5, 7000}));
  EXPECT_TRUE(w1.ways.empty());
  EXPECT_EQ(view_.waypoints[2].source, 1);
  EXPECT_EQ(view_.waypoints[2].paths, (std::vector<int16_t>{3}));  // shifted by 2
  EXPECT_EQ(view_.waypoints[3].paths, (std::vector<int16_t>{3}));
  EXPECT_EQ(view_.waypoints[3].reachedFrom, (std::vector<int16_t>{2, 3}));
  EXPECT_FLOAT_EQ(view_.waypoints[3].origin[0], 10.0f);
  EXPECT_FLOAT_EQ(view_.waypoints[3].origin[1], 10.0f);

  // Waypoint 2 is reached by nobody; 3 is exempt.
  EXPECT_EQ(view_.waypoints[2].warnings, kNotReachedWarning);
  EXPECT_EQ(view_.waypoints[3].warnings, 0u);
  // The three stray entries of waypoint 1 add no warning of their own.
  EXPECT_EQ(view_.warningCount, 1u);
  ASSERT_EQ(view_.pairs.size(), 1u);
  EXPECT_EQ(view_.pairs[0].second, 1);
}

TEST_F(MergeViewTest, OneFileKeepsItsOwnDescription) {
  WptFile old;
  old.version = 4;
  old.waypoints = {waypointAt(1, 2, {0})};
  WptFile current;
  current.description = "kept";
  ASSERT_TRUE(load({put("old.wpt", old)}));
  EXPECT_EQ(view_.sources[0].version, 4);
  EXPECT_EQ(view_.description, "");  // version 4 has none
  // Loaded into the same view_, without clearing anything in between.
  ASSERT_TRUE(load({put("new.wpt", current)}));
  EXPECT_EQ(view_.description, "kept");
  // The second file has no waypoints, so an empty list shows that the first load's waypoint was
  // replaced, not added to.
  EXPECT_TRUE(view_.waypoints.empty());
}

TEST_F(MergeViewTest, PositionsThatCannotBeDrawnToScaleAreMarked) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  WptFile file;
  // A map some 3000 units wide; then crafted positions.
  for (int k = 0; k < 20; ++k) file.waypoints.push_back(waypointAt(150.0f * float(k), 100.0f * float(k % 4), {}));
  file.waypoints.push_back(waypointAt(nan, 0, {}));        // 20
  file.waypoints.push_back(waypointAt(0, -inf, {}));       // 21
  file.waypoints.push_back(waypointAt(1e30f, 0, {}));      // 22
  file.waypoints.push_back(waypointAt(0, -3e5f, {}));      // 23
  // The twenty span 2850 units in x. This one lies 4000 to their left and still counts as placed,
  // while the 300000 of waypoint 23 is about a hundred times the span.
  file.waypoints.push_back(waypointAt(-4000, 2000, {}));   // 24: off to a side, but a map's size away
  WptWaypoint highZ = waypointAt(100, 100, {});
  highZ.origin[2] = wptFloatBits(nan);                // 25: a top view does not need z
  file.waypoints.push_back(highZ);
  ASSERT_TRUE(load({put("crafted.wpt", file)}));
  std::vector<Placement> placements;
  for (const WaypointView& w : view_.waypoints) placements.push_back(w.placement);
  std::vector<Placement> expected(20, Placement::kPlaced);
  expected.insert(expected.end(), {Placement::kNotFinite, Placement::kNotFinite, Placement::kFarOff,
                                   Placement::kFarOff, Placement::kPlaced, Placement::kPlaced});
  EXPECT_EQ(placements, expected);
}

TEST_F(MergeViewTest, RefusalsKeepTheLoadersMessageOffStandardOutput) {
  WptFile good;
  good.waypoints = {waypointAt(0, 0, {})};
  WptFile tooNew;
  tooNew.version = 8;
  WptFile tooMany;
  // The header claims 512 waypoints and none follow, yet the count is what must be reported, not a
  // corrupted file.
  tooMany.count = 512;
  std::string cut = encodeWpt(good);
  // The lone waypoint has no links and no way bit, so the file ends in its two-byte path count of
  // 0; the cut leaves half of it.
  cut.resize(cut.size() - 1);
  std::string goodPath = put("good.wpt", good);

  struct Case {
    std::string name, bytes;
    std::vector<std::string> lines;  // %s stands for the path
  };
  // The text case is longer than the 52 bytes that the signature, three numbers and map name take
  // (8 + 12 + 32), so it is refused for its signature and not for its length.
  const Case cases[] = {
      {"missing.wpt", "", {"could not load %s!"}},
      {"text.wpt", "WPTFILX and more than fifty-two bytes of anything at all here...", {"%s is not a ZARVOK waypoint file!"}},
      {"new.wpt", encodeWpt(tooNew), {"Incompatible ZARVOK waypoint file version!", "Waypoints not loaded!"}},
      {"many.wpt", encodeWpt(tooMany), {"Waypoint file use 512 waypoints! 512 per waypoint file is MAX!"}},
      {"cut.wpt", cut, {"ERROR: Waypoint file corrupted!"}},
  };
  for (const Case& c : cases) {
    std::string path = dir_.file(c.name);
    // Empty bytes mean that no file is written, which is what the missing case needs.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(writeBytes(path, c.bytes));
    }
    std::vector<std::string> expected;
    for (std::string line : c.lines) {
      size_t at = line.find("%s");
      if (at != std::string::npos) line.replace(at, 2, path);
      expected.push_back(line);
    }
    // As the second file, and as the first.
    for (const std::vector<std::string>& paths : {std::vector<std::string>{goodPath, path}, {path}}) {
      // The paths of one case share error_, so lines of the pass before must not mix with the new
      // ones.
      error_.clear();
      EXPECT_FALSE(load(paths)) << c.name;
      // Where the good file comes first, this shows that the refused one is named and not simply
      // the first.
      EXPECT_EQ(refused_, path);
      EXPECT_EQ(error_, expected) << c.name;
    }
  }
}

}  // namespace
