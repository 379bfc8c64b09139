// Builds waypoint files byte by byte, well-formed or deliberately not: for
// the tests, the bundled examples, the benchmarks and the fuzzing seeds.
// Independent of the loader and writer, so it can check them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct WptWaypoint {
  uint32_t flags = 0;
  uint32_t origin[3] = {0, 0, 0};
  std::vector<int16_t> paths;
  std::vector<int16_t> ways;  // written in version 6 and later, with the way bit
  std::optional<int16_t> pathCount;  // written instead of paths.size() when set
  std::optional<int16_t> wayCount;   // written instead of ways.size() when set
};

struct WptFile {
  int32_t version = 7;
  uint32_t headerFlags = 0;
  std::optional<int32_t> count;  // written instead of waypoints.size() when set
  std::string mapname;           // at most 32 bytes are written
  std::string description;       // at most 256 bytes are written
  std::vector<std::pair<int32_t, int32_t>> pairs;
  bool pairTerminator = true;    // append the (-1, terminatorSecond) entry
  int32_t terminatorSecond = -1;
  std::vector<WptWaypoint> waypoints;
};

constexpr uint32_t kWptWayBit = 0x00200000u;

// The bits of a float, as an origin coordinate holds them.
uint32_t wptFloatBits(float f);

// A waypoint at (x, y, z) with these lists and flags.
WptWaypoint waypointAt(float x, float y, std::vector<int16_t> paths, uint32_t flags = 0,
                       std::vector<int16_t> ways = {}, float z = 16.0f);

// The smallest good map: two waypoints at the origin, a path each way
// between them, named `mapname`.
WptFile twoWaypointMap(const std::string& mapname);

// Receives the bytes of a file, piece by piece, in order.
using WptSink = std::function<void(const std::string& piece)>;

// Hands the bytes of the file to `sink` in pieces of about a megabyte, so
// that a file of a hundred megabytes is never held whole.
void encodeWpt(const WptFile& file, const WptSink& sink);

// The bytes of the file.
std::string encodeWpt(const WptFile& file);

// Writes bytes to a file; false on any failure.
bool writeBytes(const std::string& path, const std::string& bytes);

// Writes the file's bytes to a file as they are encoded; false on any failure.
bool writeWptFile(const std::string& path, const WptFile& file);
