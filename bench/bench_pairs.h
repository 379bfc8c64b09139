// The three input pairs of the benchmark, and a fast way to write them.
//   typical: two files of 150 waypoints with a handful of links each;
//   largest: 511 + 511 waypoints, about ten links each, way lists and pair
//     tables that fill the merged table;
//   hostile: 511 + 511 waypoints at random spots, every one with the way
//     bit and with 32767 entries in its path list and in its way list, the
//     most the format allows (about 134 MB together): the densest pair.
// And two files that only wptview opens, as navmeld takes 511 waypoints at
// most: all_to_all, 1024 waypoints at random spots, each with a path and a
// way link to every other, the most links a picture can have; and
// crossing, 512 waypoints near one corner of the map and 512 near the
// opposite one, each linked both ways to every one of the other corner:
// every line crosses the whole map, the most a renderer has to draw of
// the lines a picture keeps.
#pragma once

#include <string>
#include <vector>

#include "wpt_builder.h"

struct BenchPair {
  std::string name;  // also the map name's tail and the folder name
  WptFile axis;
  WptFile allies;
};

BenchPair typicalPair();
BenchPair largestPair();
// `entriesPerList` below 32767 makes a smaller pair of the same shape.
BenchPair hostilePair(int entriesPerList = 32767);
// `count` below 1024 makes a smaller file of the same shape.
WptFile allToAllFile(int count = 1024);
WptFile crossingFile();

// The names the benchmark knows, in order of size.
std::vector<std::string> benchPairNames();

// The pair of that name; false for an unknown name.
bool makeBenchPair(const std::string& name, BenchPair* pair);

// The pairs are written with writeWptFile (wpt_builder.h), which writes a
// 67 MB file piece by piece as it is encoded.
