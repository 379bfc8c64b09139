// The benchmark's input pairs: written to a file piece by piece with the same
// bytes as the waypoint file builder encodes into one string, and loading as
// the benchmark assumes (every link kept, the merged pair table full where it
// should be).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bench_pairs.h"
#include "test_support.h"
#include "waypoint_file.h"
#include "waypoint_store.h"

namespace {

// The optional parts of the format that the pairs do not use.
WptFile oddFile() {
  WptFile f;
  f.version = 5;
  f.headerFlags = 9;
  f.count = 3;
  f.mapname = std::string(40, 'm');
  WptWaypoint w;
  w.flags = kWptWayBit;
  w.paths = {1, -2};
  w.pathCount = -1;
  w.ways = {4};
  f.waypoints = {w, w};
  return f;
}

WptFile unterminatedPairs() {
  WptFile f;
  f.pairs = {{1, 2}, {3, 4}};
  f.pairTerminator = false;
  WptWaypoint w;
  w.flags = kWptWayBit;
  w.ways = {0};
  w.wayCount = 5;
  f.waypoints = {w};
  return f;
}

TEST(BenchPairs, WrittenAsTheBuilderEncodesThem) {
  TempDir dir;
  // hostilePair(1000) makes files of 2 MB, written in more than one piece.
  BenchPair typical = typicalPair(), largest = largestPair(), hostile = hostilePair(9), big = hostilePair(1000);
  WptFile odd = oddFile(), unterminated = unterminatedPairs(), allToAll = allToAllFile(30), crossing = crossingFile();
  const WptFile* files[] = {&typical.axis, &typical.allies, &largest.axis, &largest.allies, &hostile.axis,
                            &hostile.allies, &big.axis, &odd, &unterminated, &allToAll, &crossing};
  for (const WptFile* file : files) {
    std::string path = dir.file("f.wpt");
    ASSERT_TRUE(writeWptFile(path, *file));
    EXPECT_EQ(readFileBytes(path), encodeWpt(*file)) << file->mapname;
  }
}

TEST(BenchPairs, EveryLinkIsKept) {
  struct Case {
    BenchPair pair;
    int32_t waypoints;
    size_t links;
    int32_t pairCount;
  };
  // typical: 150 grid waypoints with 2 to 4 neighbours (550 paths, less the
  // 5 of the two exempt ones) and 14 way links, per file.
  const Case cases[] = {
      {typicalPair(), 300, 2 * (550 - 5 + 14), 6},
      {largestPair(), 1022, 2 * (511 * 10 + 256 * 4), 49},
      {hostilePair(9), 1022, 1022 * 2 * 9, 49},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string axis = dir.file("axis.wpt"), allies = dir.file("allies.wpt");
    ASSERT_TRUE(writeWptFile(axis, c.pair.axis) && writeWptFile(allies, c.pair.allies));
    const auto store = std::make_unique<WaypointStore>();
    StdoutCapture capture;
    ASSERT_TRUE(loadWaypointFile(*store, axis.c_str(), false));
    ASSERT_TRUE(loadWaypointFile(*store, allies.c_str(), true));
    EXPECT_EQ(capture.finish().find("WARNING"), std::string::npos) << c.pair.name;
    EXPECT_EQ(store->waypointCount, c.waypoints) << c.pair.name;
    size_t links = 0;
    for (int i = 0; i < store->waypointCount; ++i)
      links += countLinks(store->pathHeads[i]) + countLinks(store->wayHeads[i]);
    EXPECT_EQ(links, c.links) << c.pair.name;
    EXPECT_EQ(store->pairCount, c.pairCount) << c.pair.name;
  }
}

// The files that only wptview opens, loaded alone as it loads them: every
// link kept.
TEST(BenchPairs, TheLargeFilesKeepEveryLink) {
  struct Case {
    WptFile file;
    size_t links;
  };
  const Case cases[] = {{allToAllFile(), 2 * 1024 * 1023}, {crossingFile(), 2 * 1024 * 512}};
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(writeWptFile(dir.file("f.wpt"), c.file));
    const auto store = std::make_unique<WaypointStore>();
    StdoutCapture capture;
    LoadedFileInfo info{};
    ASSERT_TRUE(loadWaypointFile(*store, dir.file("f.wpt").c_str(), false, &info, kMaxSlots));
    capture.finish();
    EXPECT_EQ(store->waypointCount, 1024) << c.file.mapname;
    size_t links = 0;
    for (int i = 0; i < store->waypointCount; ++i)
      links += countLinks(store->pathHeads[i]) + countLinks(store->wayHeads[i]);
    EXPECT_EQ(links, c.links) << c.file.mapname;
  }
}

}  // namespace
