/*
 * Checks loadMergeView on waypoint files that each test builds as WptFile values and hands to
 * load() by path. A good load fills view_, whose waypoints, pairs, sources and notes are compared
 * with values worked out by hand; a refused one must leave the path in refused_ and the message
 * lines in error_. Indexes from the second file move up by the number of waypoints in the first,
 * and many of the expected numbers rest on that. Some tests load more than once into the same
 * fixture, so the order of their loads matters.
 */
#include "merge_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "link_warnings.h"
#include "test_support.h"
#include "view_test.h"
#include "wpt_builder.h"

namespace {

// GoogleTest builds a new fixture for each TEST_F, so these results are shared by the loads of one
// test but not between tests.
class MergeViewTest : public ViewTest {
 protected:
  // Loads the files; nothing of the loader may reach standard output.
  bool load(const std::vector<std::string>& paths) {
    // The capture must start before the loader runs, or lines printed early would escape the check
    // below.
    StdoutCapture out;
    bool loaded = loadMergeView(paths, &view_, &refused_, &error_);
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns bool.
    EXPECT_EQ(out.finish(), "");
    return loaded;
  }
  // Describes the last load that succeeded; a test that loads again must first finish with the
  // earlier contents.
  MergeView view_;
  // The path of the file that made the load fail, spelled as it was passed in.
  std::string refused_;
  // The loader's message, one element for each line and without line ends.
  std::vector<std::string> error_;
};

// The first file repeats some links and has links to waypoints that do not exist, so that raw
// entry counts and the lists of distinct targets come out different.
TEST_F(MergeViewTest, MergeHoldsBothFilesWithTheSecondShifted) {
  WptFile first;
  first.mapname = "dod_view";
  first.description = "first side";
  first.pairs = {{0, 1}};
  first.waypoints = {waypointAt(0, 0, {1, 1, 1, 0}, kWptWayBit, {1, 1}), waypointAt(10, 0, {0, 7000, -5, 7000}, kWptWayBit)};
  WptFile second;
  second.version = 6;
  second.description = "second side";
  second.waypoints = {waypointAt(0, 10, {1}), waypointAt(10, 10, {1}, 0x00004000u)};
  ASSERT_TRUE(load({put("a.wpt", first), put("b.wpt", second)}));

  // An ASSERT, because the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(view_.sources.size(), 2u);
  // The first file sets no version, so this is also the default that WptFile writes.
  EXPECT_EQ(view_.sources[0].version, 7);
  EXPECT_EQ(view_.sources[0].first, 0);
  EXPECT_EQ(view_.sources[0].count, 2);
  EXPECT_EQ(view_.sources[0].description, "first side");
  EXPECT_EQ(view_.sources[1].version, 6);
  EXPECT_EQ(view_.sources[1].first, 2);
  EXPECT_EQ(view_.sources[1].count, 2);
  EXPECT_EQ(view_.sources[1].description, "second side");
  EXPECT_EQ(view_.mapname, "dod_view");
  // A merge gets a description made from the map name, and the descriptions of the two files
  // survive only in sources.
  EXPECT_EQ(view_.description, "Combined waypoints for\n\ndod_view\n");
  // Raw entries of all four waypoints, with repeats and strays counted: 10 in total, though
  // waypoint 0 has just two distinct targets.
  EXPECT_EQ(view_.pathEntries, 4u + 4u + 1u + 1u);
  EXPECT_EQ(view_.wayEntries, 2u);

  ASSERT_EQ(view_.waypoints.size(), 4u);
  const WaypointView& w0 = view_.waypoints[0];
  EXPECT_EQ(w0.pathEntries, 4u);
  EXPECT_EQ(w0.paths, (std::vector<int16_t>{0, 1}));  // distinct, ascending
  EXPECT_EQ(w0.ways, (std::vector<int16_t>{1}));
  // The reverse of paths: waypoint 0 lists itself and waypoint 1 lists it too, so a link to itself
  // counts as reaching.
  EXPECT_EQ(w0.reachedFrom, (std::vector<int16_t>{0, 1}));
  const WaypointView& w1 = view_.waypoints[1];
  EXPECT_EQ(w1.paths, (std::vector<int16_t>{0}));
  // 7000, -5 and 7000 name no waypoint. All three entries are counted here, while strays holds
  // each value once, in ascending order.
  EXPECT_EQ(w1.strayEntries, 3u);
  EXPECT_EQ(w1.strays, (std::vector<int16_t>{-5, 7000}));
  EXPECT_TRUE(w1.ways.empty());
  EXPECT_EQ(view_.waypoints[2].source, 1);
  EXPECT_EQ(view_.waypoints[2].paths, (std::vector<int16_t>{3}));  // shifted by 2
  // In its own file this waypoint has index 1 and links to 1, so after the shift by 2 it links to
  // itself as 3.
  EXPECT_EQ(view_.waypoints[3].paths, (std::vector<int16_t>{3}));
  EXPECT_EQ(view_.waypoints[3].reachedFrom, (std::vector<int16_t>{2, 3}));
  EXPECT_FLOAT_EQ(view_.waypoints[3].origin[0], 10.0f);
  EXPECT_FLOAT_EQ(view_.waypoints[3].origin[1], 10.0f);

  // Waypoint 2 is reached by nobody; 3 is exempt.
  EXPECT_EQ(view_.waypoints[2].warnings, kNotReachedWarning);
  EXPECT_EQ(view_.waypoints[3].warnings, 0u);
  // Waypoint 2 has the only warning, so this also shows that waypoints 0 and 1 have none.
  EXPECT_EQ(view_.warningCount, 1u);
  ASSERT_EQ(view_.pairs.size(), 1u);
  EXPECT_EQ(view_.pairs[0].second, 1);
}

// The second load goes into the same view_ and its file has no waypoints, so the empty list at the
// end shows that a load replaces the old view and does not add to it.
TEST_F(MergeViewTest, OneFileKeepsItsOwnDescription) {
  WptFile old;
  old.version = 4;
  old.waypoints = {waypointAt(1, 2, {0})};
  WptFile current;
  current.description = "kept";
  ASSERT_TRUE(load({put("old.wpt", old)}));
  EXPECT_EQ(view_.sources[0].version, 4);
  EXPECT_EQ(view_.description, "");  // version 4 has none
  ASSERT_TRUE(load({put("new.wpt", current)}));
  EXPECT_EQ(view_.description, "kept");
  EXPECT_TRUE(view_.waypoints.empty());
}

// Twenty ordinary waypoints, x from 0 to 2850 and y from 0 to 300, set the scale by which the
// later ones are judged. Near and far outliers are mixed, so a few wild positions must not stretch
// the map until all of them count as near.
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
  file.waypoints.push_back(waypointAt(-4000, 2000, {}));   // 24: off to a side, but a map's size away
  WptWaypoint highZ = waypointAt(100, 100, {});
  // The origin is stored as the bits of a float, which lets a NaN go into the file unchanged.
  highZ.origin[2] = wptFloatBits(nan);                // 25: a top view does not need z
  file.waypoints.push_back(highZ);
  ASSERT_TRUE(load({put("crafted.wpt", file)}));
  std::vector<Placement> placements;
  for (const WaypointView& w : view_.waypoints) placements.push_back(w.placement);
  // Indexes 0 to 19 are the grid; the six values added next follow the order in which the crafted
  // waypoints were pushed.
  std::vector<Placement> expected(20, Placement::kPlaced);
  expected.insert(expected.end(), {Placement::kNotFinite, Placement::kNotFinite, Placement::kFarOff,
                                   Placement::kFarOff, Placement::kPlaced, Placement::kPlaced});
  EXPECT_EQ(placements, expected);
}

// Each file's map name, and the notes a map maker must see before merging:
// files of different maps, one file under two names (by identity, not by
// name), one file alone that navmeld would not take as an input.
TEST_F(MergeViewTest, MapNamesAndNotes) {
  auto fileOf = [](const std::string& mapname, size_t count) {
    WptFile f;
    f.mapname = mapname;
    for (size_t i = 0; i < count; ++i) f.waypoints.push_back(waypointAt(float(i), 0, {0}));
    return f;
  };
  const std::string forest = put("forest_axis.wpt", fileOf("dod_forest", 3));
  const std::string forest2 = put("forest_allies.wpt", fileOf("dod_forest", 2));
  const std::string anzio = put("anzio_allies.wpt", fileOf("dod_anzio", 2));
  const std::string unnamed = put("unnamed.wpt", fileOf("", 2));
  const std::string copy = put("copy.wpt", fileOf("dod_forest", 3));  // the same bytes as forest_axis.wpt
  // 600 lies above the limit of 511 that the note names, and the next file sits exactly on it, so
  // both sides of the edge are tested.
  const std::string big = put("big.wpt", fileOf("dod_big", 600));
  const std::string most = put("most.wpt", fileOf("dod_most", 511));
  // The folder has to exist, since POSIX looks up "sub" before it goes back through "..".
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("sub")));
  const std::string roundabout = dir_.file("sub") + "/../forest_axis.wpt";
  const std::string linked = dir_.file("linked.wpt");
  std::error_code linkError;
  // A second directory entry for the same file, which no comparison of path texts could find. The
  // overload with an error code lets a failure be reported by the ASSERT instead of thrown.
  std::filesystem::create_hard_link(forest, linked, linkError);
  ASSERT_FALSE(linkError) << linkError.message();
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> mapnames;
    std::vector<std::string> notes;
  };
  // The notes are compared as whole lists, so an empty list demands that there be none. The pair
  // with copy.wpt has equal bytes and equal map names but two files, and must stay without a note.
  const Case cases[] = {
      {{forest, forest2}, {"dod_forest", "dod_forest"}, {}},
      {{forest, anzio},
       {"dod_forest", "dod_anzio"},
       {"the files name different maps: dod_forest and dod_anzio; navmeld names the result after the first"}},
      {{forest, unnamed},
       {"dod_forest", ""},
       {"the files name different maps: dod_forest and (none); navmeld names the result after the first"}},
      {{forest, forest}, {"dod_forest", "dod_forest"},
       {"both names are one file: " + forest + " and " + forest + "; navmeld would merge it with itself"}},
      {{forest, roundabout}, {"dod_forest", "dod_forest"},
       {"both names are one file: " + forest + " and " + roundabout + "; navmeld would merge it with itself"}},
      {{linked, forest}, {"dod_forest", "dod_forest"},
       {"both names are one file: " + linked + " and " + forest + "; navmeld would merge it with itself"}},
      {{forest, copy}, {"dod_forest", "dod_forest"}, {}},
      {{big}, {"dod_big"}, {"navmeld would refuse this file as an input: 600 waypoints, 511 at most"}},
      {{most}, {"dod_most"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.back());
    ASSERT_TRUE(load(c.paths)) << (error_.empty() ? "" : error_[0]);
    std::vector<std::string> mapnames;
    for (const SourceFile& source : view_.sources) mapnames.push_back(source.mapname);
    EXPECT_EQ(mapnames, c.mapnames);
    // The first file's map name wins, also when the second has another one or none.
    EXPECT_EQ(view_.mapname, c.mapnames[0]);
    EXPECT_EQ(view_.notes, c.notes);
  }
  // Rests on the last row of the table, which loads most.wpt alone; a row added after it would
  // change this count.
  EXPECT_EQ(view_.waypoints.size(), 511u);
  // The note about 511 is advice only: a larger file on its own is still loaded whole.
  ASSERT_TRUE(load({big}));
  EXPECT_EQ(view_.waypoints.size(), 600u);
}

// The merged pair table, entry by entry, with the file whose table holds it.
TEST_F(MergeViewTest, PairEntriesKnowTheirFile) {
  // Two pairs and then three, so entries 0 and 1 belong to the first file and 2 to 4 to the
  // second.
  WptFile first, second;
  first.waypoints = second.waypoints = {waypointAt(0, 0, {1}), waypointAt(1, 0, {0})};
  first.pairs = {{0, 1}, {1, 0}};
  second.pairs = {{0, 1}, {1, 1}, {0, 0}};
  ASSERT_TRUE(load({put("a.wpt", first), put("b.wpt", second)}));
  ASSERT_EQ(view_.pairs.size(), 5u);
  EXPECT_EQ(view_.sources[1].firstPair, 2u);
  std::vector<int> sources;
  for (size_t k = 0; k < view_.pairs.size(); ++k) sources.push_back(pairSource(view_, k));
  EXPECT_EQ(sources, (std::vector<int>{0, 0, 1, 1, 1}));
  // The second file's first pair, 0 to 1, with 2 added for the first file's two waypoints.
  EXPECT_EQ(view_.pairs[2].first, 2);  // shifted
}

TEST_F(MergeViewTest, RefusalsKeepTheLoadersMessageOffStandardOutput) {
  WptFile good;
  good.waypoints = {waypointAt(0, 0, {})};
  WptFile tooNew;
  tooNew.version = 8;
  WptFile tooMany;  // more than navmeld takes, and than the store holds
  // Only the stated count is raised; no waypoints are added to the file.
  tooMany.count = 1025;
  std::string cut = encodeWpt(good);
  cut.resize(cut.size() - 1);
  std::string goodPath = put("good.wpt", good);

  struct Case {
    std::string name, bytes;
    std::vector<std::string> lines;  // %s stands for the path
    // Needed for many.wpt, whose message names a limit of 512 beside another file but 1024 alone.
    std::vector<std::string> aloneLines = {};  // when loaded alone, if not the same
  };
  const Case cases[] = {
      {"missing.wpt", "", {"could not load %s!"}},
      {"text.wpt", "WPTFILX and more than fifty-two bytes of anything at all here...", {"%s is not a ZARVOK waypoint file!"}},
      {"new.wpt", encodeWpt(tooNew), {"Incompatible ZARVOK waypoint file version!", "Waypoints not loaded!"}},
      {"many.wpt", encodeWpt(tooMany), {"Waypoint file use 1025 waypoints! 512 per waypoint file is MAX!"},
       {"Waypoint file use 1025 waypoints! 1024 per waypoint file is MAX!"}},
      {"cut.wpt", cut, {"ERROR: Waypoint file corrupted!"}},
  };
  for (const Case& c : cases) {
    std::string path = dir_.file(c.name);
    // Empty bytes mean that the file is not created, which makes the missing.wpt case.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(writeBytes(path, c.bytes));
    }
    // Puts the real path, known only at run time, in place of the first %s of each line.
    auto withPath = [&](const std::vector<std::string>& lines) {
      std::vector<std::string> out;
      for (std::string line : lines) {
        size_t at = line.find("%s");
        if (at != std::string::npos) line.replace(at, 2, path);
        out.push_back(line);
      }
      return out;
    };
    // As the second file, and alone.
    error_.clear();
    EXPECT_FALSE(load({goodPath, path})) << c.name;
    // The good file comes first, so this shows that the refused file is named and not simply the
    // first one.
    EXPECT_EQ(refused_, path);
    EXPECT_EQ(error_, withPath(c.lines)) << c.name;
    // Emptied so that the lines compared next can come only from the load of the file alone.
    error_.clear();
    EXPECT_FALSE(load({path})) << c.name;
    EXPECT_EQ(refused_, path);
    EXPECT_EQ(error_, withPath(c.aloneLines.empty() ? c.lines : c.aloneLines)) << c.name;
  }
}

}  // namespace
