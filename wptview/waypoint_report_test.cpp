/*
 * Checks the text report against expected output and against what the writer prints. The report
 * tests write waypoint files, load them with loadMergeView and read the text of reportText, either
 * whole or line by line. One of them also merges the same files through loadWaypointFile and
 * writeCombinedFile, so that report and writer are held to the same warnings. The remaining tests
 * call indexRanges and floatText directly, without files.
 */
#include "waypoint_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "view_test.h"
#include "waypoint_file.h"
#include "waypoint_writer.h"
#include "wpt_builder.h"

namespace {

// Keeps the lines that begin with the prefix, in their order; rfind from position 0 can match only
// at the start of the line.
std::vector<std::string> warningLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("WARNING: ", 0) == 0) lines.push_back(line);
  return lines;
}

using ReportTest = ViewTest;

// Compares the whole report of a small merge, so a change to any line of its wording or order has
// to be made here too.
TEST_F(ReportTest, ReportOfAMerge) {
  WptFile first;
  first.mapname = "dod_r";
  // The line break must come out as a backslash and an n, so that the description stays on one
  // line of the report.
  first.description = "one\ntwo";
  first.pairs = {{0, 1}};
  first.waypoints = {waypointAt(0, 0, {1}, kWptWayBit, {1}), waypointAt(16.5f, -2, {}, kWptWayBit), waypointAt(0, 8, {0})};
  WptFile second;
  second.version = 4;
  // The three waypoints of the first file come before these, so the links 0 and 9000 become 3 and
  // 9003, and 9003 names no waypoint. The flag 0x80000000 exempts merged waypoint 3, which
  // therefore gets no warning although it has no paths.
  second.waypoints = {waypointAt(1, 1, {}, 0x80000000u), waypointAt(2, 2, {0, 9000})};
  std::string a = put("a.wpt", first), b = put("b.wpt", second);
  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  ASSERT_TRUE(loadMergeView({a, b}, &view, &refused, &error));

  // The four path links are 0 to 1, 2 to 0, 4 to 3 and the stray 4 to 9003, which is counted as
  // well.
  EXPECT_EQ(reportText(view),
            "file 1: " + a + "\n"
            "  version: 7\n"
            "  map name: dod_r\n"
            "  description: one\\ntwo\n"
            "  waypoints: 3, indices 0 to 2\n"
            "file 2: " + b + "\n"
            "  version: 4\n"
            "  map name: \n"
            "  description: none (version 4 has none)\n"
            "  waypoints: 2, indices 3 to 4\n"
            "merge: as navmeld would write it (version 7), nothing written\n"
            "map name: dod_r\n"
            "note: the files name different maps: dod_r and (none); navmeld names the result after the first\n"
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
            "  file 1, waypoint 1\n"
            "WARNING: No paths leading to waypoint 2 !\n"
            "  file 1, waypoint 2\n"
            "WARNING: No paths leading to waypoint 4 !\n"
            "  file 2, waypoint 1\n"
            "waypoint 0: file 1 index 0, x 0 y 0 z 16, flags 0x00200000 way, paths (1): 1, ways (1): 1, "
            "reached from (1): 2\n"
            "waypoint 1: file 1 index 1, x 16.5 y -2 z 16, flags 0x00200000 way, paths (0): none, ways (0): none, "
            "reached from (1): 0\n"
            "waypoint 2: file 1 index 2, x 0 y 8 z 16, flags 0x00000000, paths (1): 0, reached from (0): none\n"
            "waypoint 3: file 2 index 0, x 1 y 1 z 16, flags 0x80000000 exempt, paths (0): none, "
            "reached from (1): 4\n"
            "waypoint 4: file 2 index 1, x 2 y 2 z 16, flags 0x00000000, paths (2): 3 and 1 naming no waypoint: "
            "9003, reached from (0): none\n"
            "warnings in file 1: 2 (has got no paths: 1, no paths leading to it: 1)\n"
            "warnings in file 2: 1 (has got no paths: 0, no paths leading to it: 1)\n");
}

// 40 waypoints with a mix of warnings and exempt bits; the second file of a
// pair has the first 25 of them.
WptFile mixedWarnings(size_t count) {
  WptFile file;
  // Seven entries against the link rules' cycles of 3 and 5 make flags and links combine
  // differently from waypoint to waypoint.
  const uint32_t flagsCycle[] = {0, 0x00004000u, 0, 0x00000800u, 0, 0x80000000u, 0};
  for (int i = 0; i < 40; ++i) {
    std::vector<int16_t> paths;
    // 7 and 40 share no factor, so no two waypoints get the same target from this line: waypoint 4
    // links to 28, waypoint 10 to 30.
    if (i % 3 != 0) paths.push_back(int16_t((i * 7) % 40));
    // Every fifth waypoint also links to itself; for 15 that is the only link, while 3 has none at
    // all.
    if (i % 5 == 0) paths.push_back(int16_t(i));
    file.waypoints.push_back(waypointAt(float(i), 0, paths, flagsCycle[i % 7]));
  }
  // The cut comes after the links are made, so with 25 waypoints some links point past the file's
  // end, such as the one from 4 to 28.
  file.waypoints.resize(count);
  return file;
}

// The report's warnings are those the writer prints for the same store, in
// its order, whatever mix of warnings and exempt bits the waypoints have.
TEST_F(ReportTest, WarningsAreTheWritersInItsOrder) {
  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  const std::string first = put("a.wpt", mixedWarnings(40)), second = put("b.wpt", mixedWarnings(25));
  ASSERT_TRUE(loadMergeView({first, second}, &view, &refused, &error));
  std::vector<std::string> reported = warningLines(reportText(view));

  // The same two files merged as navmeld merges them.
  WaypointStore store{};
  // What loading prints is captured apart and dropped, so that only the writer's own output is
  // compared below.
  StdoutCapture loading;
  // The files go in by the same order as in loadMergeView above, because the order decides the
  // merged indices that the warnings name.
  ASSERT_TRUE(loadWaypointFile(store, first.c_str(), false) && loadWaypointFile(store, second.c_str(), true));
  loading.finish();
  StdoutCapture out;
  ASSERT_TRUE(writeCombinedFile(store, dir_.file("out").c_str(), true));
  std::vector<std::string> written = warningLines(out.finish());
  // Two empty lists would compare equal, so this makes sure that there are warnings to compare.
  EXPECT_GT(written.size(), 10u);
  EXPECT_EQ(reported, written);
  EXPECT_EQ(view.warningCount, written.size());
}

// Each warning line is followed by the file and the index there, and the
// report ends with each file's count of warnings.
TEST_F(ReportTest, WarningsNameTheFileAndItsIndex) {
  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  ASSERT_TRUE(
      loadMergeView({put("a.wpt", mixedWarnings(40)), put("b.wpt", mixedWarnings(25))}, &view, &refused, &error));
  std::vector<std::string> lines;
  std::istringstream in(reportText(view));
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  size_t warnings[2][2] = {{0, 0}, {0, 0}};  // per file: no paths, not reached
  // Stopping one short of the end keeps lines[k + 1] within the vector.
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.rfind("WARNING: ", 0) != 0) continue;
    const bool noPaths = line.find("has got no paths") != std::string::npos;
    // The first run of digits is the merged index, and atoi stops at the blank after it: "No paths
    // leading to waypoint 2 !" gives 2.
    const int merged = std::atoi(line.substr(line.find_first_of("0123456789")).c_str());
    // The first file has 40 waypoints, so merged index 39 is its last and 40 is index 0 of the
    // second file.
    const int file = merged < 40 ? 1 : 2, index = merged < 40 ? merged : merged - 40;
    EXPECT_EQ(lines[k + 1], "  file " + std::to_string(file) + ", waypoint " + std::to_string(index)) << line;
    ++warnings[file - 1][noPaths ? 0 : 1];
  }
  // Both kinds of warning must turn up, or the branches of the count above would go untested.
  EXPECT_GT(warnings[0][0], 0u);
  EXPECT_GT(warnings[1][1], 0u);
  ASSERT_GE(lines.size(), 2u);
  for (int file = 1; file <= 2; ++file) {
    const size_t* w = warnings[file - 1];
    // The counts are the last two lines: file 1 is at size - 2 and file 2 at size - 1.
    EXPECT_EQ(lines[lines.size() - 3 + size_t(file)],
              "warnings in file " + std::to_string(file) + ": " + std::to_string(w[0] + w[1]) +
                  " (has got no paths: " + std::to_string(w[0]) + ", no paths leading to it: " +
                  std::to_string(w[1]) + ")");
  }
}

TEST(IndexRangesTest, RunsOfThreeOrMoreAreShortened) {
  struct Case {
    std::vector<int16_t> indices;
    std::string text;
  };
  // A full run of 511 indices, 0 to 510, must shrink to a single range.
  std::vector<int16_t> all(511);
  for (size_t i = 0; i < all.size(); ++i) all[i] = int16_t(i);
  const Case cases[] = {
      {{}, "none"},
      {{7}, "7"},
      {{3, 4}, "3 4"},
      {{3, 4, 5}, "3-5"},
      {{0, 2, 3, 4, 5, 9, 10, 12}, "0 2-5 9 10 12"},
      {{1, 2, 4, 5, 6, 7}, "1 2 4-7"},
      {all, "0-510"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(indexRanges(c.indices), c.text);
    // Fewer than three indices hold no run to shorten, so both functions must give the same text.
    if (c.indices.size() < 3) {
      EXPECT_EQ(indexRanges(c.indices), indexList(c.indices));
    }
  }
}

TEST(FloatTextTest, SameOnEveryPlatform) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(floatText(-1200.0f), "-1200");
  EXPECT_EQ(floatText(0.25f), "0.25");
  EXPECT_EQ(floatText(1e30f), "1e+30");
  EXPECT_EQ(floatText(std::numeric_limits<float>::quiet_NaN()), "nan");
  // C libraries may print a NaN with its sign, as "-nan"; the sign must not reach the text.
  EXPECT_EQ(floatText(-std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(floatText(inf), "inf");
  EXPECT_EQ(floatText(-inf), "-inf");
}

}  // namespace
