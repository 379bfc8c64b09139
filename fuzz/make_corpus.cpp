// Writes the seed inputs of the loader fuzzer into the folder named on the
// command line, one file per seed, named "seed-<what it holds>". Each seed is
// a first and a second waypoint file in the fuzzer's split form: the first
// file's length (uint32, little-endian), the first file, the second file.
//
// The seeds cover every version of the format, empty, full and overflowing
// pair tables, way lists, odd link counts, the largest waypoint counts and
// each way a file is refused, and a link pool that runs out; the largest
// ones hold few links so that the corpus stays small.
#include <cstdio>
#include <string>
#include <vector>

#include "wpt_builder.h"

namespace {

constexpr uint32_t kCampBit = 0x00004000u;  // one of the exempt bits

std::string split(const std::string& first, const std::string& second) {
  std::string out;
  uint32_t n = uint32_t(first.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((n >> shift) & 0xff));
  return out + first + second;
}

WptWaypoint waypoint(uint32_t flags, std::vector<int16_t> paths, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = 0x43000000u + flags;
  w.origin[1] = 0xC3800000u;
  w.origin[2] = 0x42100000u;
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

// Five waypoints: a way of three (0, 1, 3), a camp without links, and paths
// that reach all but the camp.
WptFile smallFile(int32_t version, const std::string& mapname) {
  WptFile f;
  f.version = version;
  f.mapname = mapname;
  f.description = mapname + " seed";
  f.pairs = {{0, 3}, {1, 2}};
  f.waypoints = {waypoint(kWptWayBit, {1, 2}, {1, 3}), waypoint(kWptWayBit, {0, 3}, {0}),
                 waypoint(0, {0}), waypoint(kWptWayBit | 0x1, {1}, {1, 0, 2}), waypoint(kCampBit, {})};
  return f;
}

std::vector<std::pair<int32_t, int32_t>> pairRun(int n, int32_t from) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int i = 0; i < n; ++i) pairs.push_back({from + i % 5, from + (i + 1) % 5});
  return pairs;
}

// `count` waypoints, each with one path to the next, the last back to 0.
WptFile largeFile(int count) {
  WptFile f;
  f.mapname = "dod_large";
  f.description = "largest count";
  for (int i = 0; i < count; ++i) f.waypoints.push_back(waypoint(0, {int16_t((i + 1) % count)}));
  return f;
}

struct Seed {
  std::string name;
  std::string bytes;
};

std::vector<Seed> seeds() {
  std::vector<Seed> out;
  auto add = [&](const std::string& name, const WptFile& first, const std::string& second) {
    out.push_back({name, split(encodeWpt(first), second)});
  };

  // Every version as both files, and each version merged onto version 7.
  for (int32_t version : {-1, 0, 4, 5, 6, 7}) {
    std::string v = version < 0 ? "minus1" : std::to_string(version);
    add("version-" + v, smallFile(version, "dod_v" + v), encodeWpt(smallFile(version, "second")));
    add("version-7-then-" + v, smallFile(7, "dod_mixed"), encodeWpt(smallFile(version, "second")));
  }
  add("version-8", smallFile(8, "dod_new"), encodeWpt(smallFile(7, "second")));
  add("version-7-then-8", smallFile(7, "dod_new"), encodeWpt(smallFile(8, "second")));

  // Pair tables: empty, full without a terminator, and two that overflow.
  WptFile empty = smallFile(7, "dod_pairs");
  empty.pairs.clear();
  WptFile full = smallFile(7, "dod_pairs");
  full.pairs = pairRun(50, 0);
  full.pairTerminator = false;
  add("pairs-empty-then-full", empty, encodeWpt(full));
  WptFile many = smallFile(7, "dod_pairs");
  many.pairs = pairRun(48, 0);
  WptFile three = smallFile(7, "second");
  three.pairs = pairRun(3, 0);
  three.terminatorSecond = 1234;
  add("pairs-overflow", many, encodeWpt(three));
  add("pairs-full-then-full", full, encodeWpt(full));
  // Second-file values that the shift turns into -1.
  WptFile negative = smallFile(7, "second");
  negative.pairs = {{-6, -6}, {-5, 0}};
  add("pairs-shifted-to-minus1", smallFile(7, "dod_pairs"), encodeWpt(negative));

  // Odd link sections: negative and zero counts, long lists, targets that
  // name no waypoint or that shift to -1, way links that must be dropped.
  WptFile odd = smallFile(7, "dod_odd");
  odd.waypoints[2].pathCount = -3;
  odd.waypoints[2].paths.clear();
  odd.waypoints[4].paths.assign(70, 2);
  odd.waypoints[1].paths = {-1, 32767, -32768, 600, 1};
  odd.waypoints[0].ways = {2, 4, -1, 5, 1, 1};
  WptFile oddSecond = odd;
  oddSecond.waypoints[0].paths = {-5, -6, 0};
  oddSecond.waypoints[3].ways = {-5, 1, 0};
  add("links-odd", odd, encodeWpt(oddSecond));
  // The way bit on waypoints of a version-5 file, which has no way lists.
  WptFile noWays = smallFile(5, "dod_noways");
  add("ways-bit-without-lists", noWays, encodeWpt(smallFile(6, "second")));

  // The largest counts: 511 and 511, and one over.
  add("count-511-and-511", largeFile(511), encodeWpt(largeFile(511)));
  WptFile over = smallFile(7, "second");
  over.count = 512;
  add("count-512", smallFile(7, "dod_count"), encodeWpt(over));
  WptFile below = smallFile(7, "dod_count");
  below.count = -1;
  add("count-minus1", below, encodeWpt(below));
  WptFile empties = smallFile(7, "dod_zero");
  empties.waypoints.clear();
  add("count-0", empties, encodeWpt(empties));

  // Files cut short: in the header, the description, the table, the
  // records and the links; and a count above the records held.
  std::string whole = encodeWpt(odd);
  for (size_t cut : {size_t(30), size_t(100), size_t(52 + 256 + 12), size_t(52 + 256 + 24 + 40), whole.size() - 1})
    out.push_back({"cut-at-" + std::to_string(cut), split(encodeWpt(smallFile(7, "dod_cut")), whole.substr(0, cut))});
  WptFile counted = smallFile(7, "dod_cut");
  counted.count = 6;
  add("count-above-records", counted, encodeWpt(counted));

  // Header oddities: a wrong magic, any eighth byte, a 32-character map
  // name without its NUL, characters that cannot stand in a file name.
  std::string magic = encodeWpt(smallFile(7, "second"));
  magic[0] = 'w';
  add("magic-wrong", smallFile(7, "dod_magic"), magic);
  std::string eighth = encodeWpt(smallFile(7, "dod_magic"));
  eighth[7] = 'X';
  out.push_back({"magic-eighth-byte", split(eighth, encodeWpt(smallFile(6, "second")))});
  add("mapname-long", smallFile(7, "dod_a_map_name_of_32_characters!"), encodeWpt(smallFile(7, "second")));
  add("mapname-path", smallFile(7, "../a/b\\c:*?\"<>|\x01"), encodeWpt(smallFile(7, "second")));

  // Lengths that are a multiple of 16 cap the link pool: bytes after a whole
  // file are not read, so padding the second file is enough.
  for (int nodes : {1, 6}) {
    std::string capped = split(encodeWpt(odd), encodeWpt(oddSecond));
    while (capped.size() % 16 != 0 || capped.size() / 16 % 32 + 1 != size_t(nodes)) capped.push_back('\0');
    out.push_back({"pool-capped-at-" + std::to_string(nodes), capped});
  }

  // No first file: the second is appended to an empty store.
  out.push_back({"first-missing", split("", encodeWpt(smallFile(7, "second")))});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus FOLDER\n");
    return 2;
  }
  for (const Seed& seed : seeds()) {
    std::string path = std::string(argv[1]) + "/seed-" + seed.name;
    if (!writeBytes(path, seed.bytes)) {
      std::fprintf(stderr, "make_corpus: could not write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
