#include "bench_pairs.h"

#include <cstdio>
#include <random>

namespace {

constexpr int kMaxWaypoints = 511;
constexpr int kMaxSlots = 1024;  // what one file that wptview opens may hold
constexpr int kMaxListEntries = 32767;
constexpr uint32_t kExemptBit = 0x00000800u;

WptWaypoint placed(int i, int columns, float baseX, uint32_t flags) {
  return waypointAt(baseX + 96.0f * float(i % columns), 96.0f * float(i / columns), {}, flags, {}, 32.0f);
}

WptFile emptyFile(const std::string& mapname, const char* side) {
  WptFile file;
  file.version = 7;
  file.mapname = mapname;
  file.description = std::string(side) + " waypoints of " + mapname;
  return file;
}

// Pair entries that together fill the merged table: the first file's 24
// entries and the second file's 25 take 49 slots, its terminator the 50th.
void addPairs(WptFile* file, int entries, int count) {
  for (int k = 0; k < entries; ++k) file->pairs.push_back({(7 * k) % count, (7 * k + 3) % count});
}

// A 15 x 10 grid with paths to its neighbours, a chain of way waypoints and
// two exempt waypoints without links.
WptFile typicalFile(const std::string& mapname, const char* side, float baseX) {
  const int columns = 15, count = 150;
  WptFile file = emptyFile(mapname, side);
  for (int i = 0; i < count; ++i) {
    WptWaypoint w = placed(i, columns, baseX, i % 10 == 0 ? kWptWayBit : 0);
    int c = i % columns;
    if (c > 0) w.paths.push_back(int16_t(i - 1));
    if (c + 1 < columns) w.paths.push_back(int16_t(i + 1));
    if (i >= columns) w.paths.push_back(int16_t(i - columns));
    if (i + columns < count) w.paths.push_back(int16_t(i + columns));
    if (i % 10 == 0 && i + 10 < count) w.ways.push_back(int16_t(i + 10));
    file.waypoints.push_back(w);
  }
  for (int i : {count - 2, count - 1}) {
    file.waypoints[i].flags = kExemptBit;
    file.waypoints[i].paths.clear();
  }
  addPairs(&file, 3, count);
  return file;
}

// Ten paths per waypoint, four way links from every even waypoint to other
// even ones, and `pairs` pair entries.
WptFile largestFile(const std::string& mapname, const char* side, float baseX, int pairs) {
  const int steps[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
  WptFile file = emptyFile(mapname, side);
  for (int i = 0; i < kMaxWaypoints; ++i) {
    bool way = i % 2 == 0;
    WptWaypoint w = placed(i, 32, baseX, way ? kWptWayBit : 0);
    for (int step : steps) w.paths.push_back(int16_t((i + step) % kMaxWaypoints));
    if (way)
      for (int k = 1; k <= 4; ++k) w.ways.push_back(int16_t((i + 2 * steps[k]) % (kMaxWaypoints - 1)));
    file.waypoints.push_back(w);
  }
  addPairs(&file, pairs, kMaxWaypoints);
  return file;
}

// A waypoint with the way bit at a random spot of a square of 4000 units,
// the same spots in every run: the links between such waypoints cross the
// whole map, the hardest case for a picture's renderer.
WptWaypoint scattered(std::mt19937* random) {
  const float x = float((*random)() % 40000) / 10.0f, y = float((*random)() % 40000) / 10.0f;
  return waypointAt(x, y, {}, kWptWayBit, {}, 32.0f);
}

// Every waypoint a way waypoint with `entries` paths and `entries` way
// links, all to waypoints of the file, so that every link is kept.
WptFile hostileFile(const std::string& mapname, const char* side, unsigned seed, int pairs, int entries) {
  WptFile file = emptyFile(mapname, side);
  file.description.resize(255, '.');
  std::mt19937 random(seed);
  for (int i = 0; i < kMaxWaypoints; ++i) {
    WptWaypoint w = scattered(&random);
    w.paths.resize(size_t(entries));
    w.ways.resize(size_t(entries));
    for (int k = 0; k < entries; ++k) {
      w.paths[size_t(k)] = int16_t((i + 1 + k) % kMaxWaypoints);
      w.ways[size_t(k)] = int16_t((i + 2 + k) % kMaxWaypoints);
    }
    file.waypoints.push_back(std::move(w));
  }
  addPairs(&file, pairs, kMaxWaypoints);
  return file;
}

}  // namespace

BenchPair typicalPair() {
  return {"typical", typicalFile("bench_typical", "axis", 0.0f), typicalFile("bench_typical", "allies", 2000.0f)};
}

BenchPair largestPair() {
  return {"largest", largestFile("bench_largest", "axis", 0.0f, 24),
          largestFile("bench_largest", "allies", 4000.0f, 25)};
}

BenchPair hostilePair(int entriesPerList) {
  return {"hostile", hostileFile("bench_hostile", "axis", 1, 24, entriesPerList),
          hostileFile("bench_hostile", "allies", 2, 25, entriesPerList)};
}

WptFile allToAllFile(int count) {
  WptFile file = emptyFile("bench_all_to_all", "all");
  std::mt19937 random(3);
  for (int i = 0; i < count; ++i) {
    WptWaypoint w = scattered(&random);
    for (int t = 0; t < count; ++t) {
      if (t == i) continue;
      w.paths.push_back(int16_t(t));
      w.ways.push_back(int16_t(t));
    }
    file.waypoints.push_back(std::move(w));
  }
  return file;
}

WptFile crossingFile() {
  WptFile file = emptyFile("bench_crossing", "all");
  std::mt19937 random(4);
  const int half = kMaxSlots / 2;
  for (int i = 0; i < kMaxSlots; ++i) {
    // Within 200 units of the top left corner, or of the bottom right one.
    const float dx = float(random() % 2000) / 10.0f, dy = float(random() % 2000) / 10.0f;
    WptWaypoint w = i < half ? waypointAt(dx, 4000.0f - dy, {}, kWptWayBit, {}, 32.0f)
                             : waypointAt(4000.0f - dx, dy, {}, kWptWayBit, {}, 32.0f);
    for (int t = i < half ? half : 0; t < (i < half ? kMaxSlots : half); ++t) {
      w.paths.push_back(int16_t(t));
      w.ways.push_back(int16_t(t));
    }
    file.waypoints.push_back(std::move(w));
  }
  return file;
}

std::vector<std::string> benchPairNames() { return {"typical", "largest", "hostile"}; }

bool makeBenchPair(const std::string& name, BenchPair* pair) {
  if (name == "typical")
    *pair = typicalPair();
  else if (name == "largest")
    *pair = largestPair();
  else if (name == "hostile")
    *pair = hostilePair(kMaxListEntries);
  else
    return false;
  return true;
}
