// What wptview shows of one waypoint file, or of the merge of two that
// navmeld would write: loaded through navmeld's loader into a store of its
// own and gathered from there, with each waypoint's distinct link targets, its
// warnings and whether its position can be drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "waypoint_store.h"

struct SourceFile {
  std::string path;
  int32_t version = 0;
  int32_t first = 0;  // index of its first waypoint in the merge
  int32_t count = 0;
  std::string mapname;
  std::string description;  // empty before version 5, which has none
  size_t firstPair = 0;     // index of its first entry in the merged pair table
};

// Where a waypoint's origin puts it in a top view.
enum class Placement {
  kPlaced,
  kNotFinite,  // x or y is infinite or not a number
  kFarOff,     // absurdly far from where the other waypoints lie
};

constexpr size_t kStrayExamples = 8;  // path targets that name no waypoint, kept as examples

struct WaypointView {
  int source = 0;  // 0: the first file, 1: the second
  uint32_t flags = 0;
  float origin[3] = {0, 0, 0};  // the origin words read as IEEE-754 floats
  Placement placement = Placement::kPlaced;
  unsigned warnings = 0;         // link warnings, the bits of link_warnings.h
  size_t pathEntries = 0;        // entries of the path list
  size_t wayEntries = 0;         // entries of the way list
  std::vector<int16_t> paths;    // distinct path targets that name waypoints, ascending
  std::vector<int16_t> ways;     // distinct way targets, ascending
  std::vector<int16_t> reachedFrom;  // distinct waypoints whose paths lead here, ascending
  size_t strayEntries = 0;           // path entries that name no waypoint
  std::vector<int16_t> strays;       // the first distinct ones of those, at most kStrayExamples
};

struct MergeView {
  std::vector<SourceFile> sources;  // one or two
  std::string mapname;              // the first file's
  std::string description;          // the one file's, or navmeld's for a merge
  std::vector<WaypointView> waypoints;
  std::vector<PairEntry> pairs;     // the entries before the terminator
  size_t pathEntries = 0;
  size_t wayEntries = 0;
  size_t warningCount = 0;
  std::vector<std::string> loaderMessages;  // lines the loader printed besides its loading lines
  // What a map maker must see before merging, as printable text: the files
  // name different maps, both names are one file, one file alone is more
  // than navmeld takes as an input.
  std::vector<std::string> notes;
};

// Loads the files as navmeld does (the first, then the second appended),
// with the loader's messages kept from standard output. One file alone may
// fill the whole store, as a merge that navmeld wrote may; two keep
// navmeld's limit for its inputs. On a refusal, stores
// the refused file's path in *refused and the lines of the loader's message
// in *error, and returns false.
bool loadMergeView(const std::vector<std::string>& paths, MergeView* view, std::string* refused,
                   std::vector<std::string>* error);

// Fills the waypoints, pairs and totals of *view from `store`, whose loads
// *view's sources describe.
void gatherStore(const WaypointStore& store, MergeView* view);

// The file of the merged pair table's entry k.
int pairSource(const MergeView& view, size_t k);

bool isExempt(const WaypointView& w);
bool hasWayBit(const WaypointView& w);
