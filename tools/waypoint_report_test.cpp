/*
 * Checks the text report in three ways: word for word for a small merge, against the warnings the
 * writer prints, and float by float. The first two put encoded files into a scratch folder and
 * load them with loadMergeView, which fills a view for reportText and a store for
 * writeCombinedFile. The writer is handed no view, so it must run while that store still holds the
 * same load; TearDown clears it afterwards.
 */
#include "waypoint_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "waypoint_writer.h"
#include "wpt_builder.h"

namespace {

// rfind from position 0 can match at the start alone, so a line with the words further in is not
// taken. The lines come back in order, without their ends.
std::vector<std::string> warningLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("WARNING: ", 0) == 0) lines.push_back(line);
  return lines;
}

class ReportTest : public ::testing::Test {
 protected:
  void TearDown() override { clearStore(); }
  std::string put(const std::string& name, const WptFile& file) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(writeBytes(path, encodeWpt(file)));
    return path;
  }
  TempDir dir_;
};

TEST_F(ReportTest, ReportOfAMerge) {
  WptFile first;
  first.mapname = "dod_r";
  // The line break must show as a backslash and an n, so that the description stays on one line
  // for grep.
  first.description = "one\ntwo";
  first.pairs = {{0, 1}};
  first.waypoints = {waypointAt(0, 0, {1}, kWptWayBit, {1}), waypointAt(16.5f, -2, {}, kWptWayBit), waypointAt(0, 8, {0})};
  WptFile second;
  second.version = 4;
  // The first file has three waypoints, so links here move up by 3: 0 becomes 3, and 9000 becomes
  // 9003 and still names no waypoint. Waypoint 3 has no paths, but its flag spares it the warning
  // that waypoint 1 gets.
  second.waypoints = {waypointAt(1, 1, {}, 0x80000000u), waypointAt(2, 2, {0, 9000})};
  std::string a = put("a.wpt", first), b = put("b.wpt", second);
  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  ASSERT_TRUE(loadMergeView({a, b}, &view, &refused, &error));

  // The 4 path links include the stray one: 1 + 0 + 1 + 0 + 2. Ways are shown just for waypoints
  // with the way bit, even when there are none, as for waypoint 1.
  EXPECT_EQ(reportText(view),
            "file 1: " + a + "\n"
            "  version: 7\n"
            "  description: one\\ntwo\n"
            "  waypoints: 3, indices 0 to 2\n"
            "file 2: " + b + "\n"
            "  version: 4\n"
            "  description: none (version 4 has none)\n"
            "  waypoints: 2, indices 3 to 4\n"
            "merge: as navmeld would write it (version 7), nothing written\n"
            "map name: dod_r\n"
            "description: Combined waypoints for\\n\\ndod_r\\n\n"
            "waypoints: 5\n"
            "path links: 4\n"
            "way links: 1\n"
            "pair entries: 1\n"
            "pair 0: 0 1\n"
            "way bit: 2 waypoints: 0 1\n"
            "exempt: 1 waypoint: 3\n"
            "not finite, left out of the picture's scale: none\n"
            "far off, left out of the picture's scale: none\n"
            "warnings: 3\n"
            "WARNING: Waypoint 1 has got no paths!\n"
            "WARNING: No paths leading to waypoint 2 !\n"
            "WARNING: No paths leading to waypoint 4 !\n"
            "waypoint 0: file 1 index 0, x 0 y 0 z 16, flags 0x00200000 way, paths (1): 1, ways (1): 1, "
            "reached from (1): 2\n"
            "waypoint 1: file 1 index 1, x 16.5 y -2 z 16, flags 0x00200000 way, paths (0): none, ways (0): none, "
            "reached from (1): 0\n"
            "waypoint 2: file 1 index 2, x 0 y 8 z 16, flags 0x00000000, paths (1): 0, reached from (0): none\n"
            "waypoint 3: file 2 index 0, x 1 y 1 z 16, flags 0x80000000 exempt, paths (0): none, "
            "reached from (1): 4\n"
            "waypoint 4: file 2 index 1, x 2 y 2 z 16, flags 0x00000000, paths (2): 3 and 1 naming no waypoint: "
            "9003, reached from (0): none\n");
}

// The report's warnings are those the writer prints for the same store, in
// its order, whatever mix of warnings and exempt bits the waypoints have.
TEST_F(ReportTest, WarningsAreTheWritersInItsOrder) {
  WptFile first;
  // Seven flags against the steps of 3 and 5 below mix the cases: waypoint 0 links to itself
  // alone, 3 has no links but a flag, 5 links to 35 and itself, and 6 has neither links nor flag.
  const uint32_t flagsCycle[] = {0, 0x00004000u, 0, 0x00000800u, 0, 0x80000000u, 0};
  for (int i = 0; i < 40; ++i) {
    std::vector<int16_t> paths;
    if (i % 3 != 0) paths.push_back(int16_t((i * 7) % 40));
    if (i % 5 == 0) paths.push_back(int16_t(i));
    first.waypoints.push_back(waypointAt(float(i), 0, paths, flagsCycle[i % 7]));
  }
  WptFile second = first;
  // Cut to 25, the copy keeps links past its end: its waypoint 4 links to 28, which becomes 68 in
  // the merge, where 64 is the last index.
  second.waypoints.resize(25);
  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  ASSERT_TRUE(loadMergeView({put("a.wpt", first), put("b.wpt", second)}, &view, &refused, &error));
  std::vector<std::string> reported = warningLines(reportText(view));

  StdoutCapture out;
  ASSERT_TRUE(writeCombinedFile(dir_.file("out").c_str(), true));
  // finish also restores standard output, so failures of the checks below are seen.
  std::vector<std::string> written = warningLines(out.finish());
  // Two empty lists would be equal too, so the comparison counts only with enough warnings.
  EXPECT_GT(written.size(), 10u);
  EXPECT_EQ(reported, written);
  EXPECT_EQ(view.warningCount, written.size());
}

TEST(FloatTextTest, SameOnEveryPlatform) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(floatText(-1200.0f), "-1200");
  EXPECT_EQ(floatText(0.25f), "0.25");
  EXPECT_EQ(floatText(1e30f), "1e+30");
  EXPECT_EQ(floatText(std::numeric_limits<float>::quiet_NaN()), "nan");
  // Some C libraries print the sign of a NaN, as "-nan"; the report must not.
  EXPECT_EQ(floatText(-std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(floatText(inf), "inf");
  EXPECT_EQ(floatText(-inf), "-inf");
}

}  // namespace
