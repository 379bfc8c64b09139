// The two warnings about a waypoint's paths: it has none of its own, or no
// path of any waypoint leads to it. A waypoint with an exempt bit gets
// neither. The writer prints them while it writes the combined file; wptview
// reports them and marks the waypoints in its picture.
#pragma once

#include <cstdint>
#include <string>

#include "waypoint_store.h"

// How many paths each waypoint of a store has, and whether some path leads to
// it, from one pass over the path lists that stops once every waypoint is
// known to be reached.
struct PathCensus {
  int16_t pathCount[kMaxSlots];  // non-empty entries of the path list
  bool reached[kMaxSlots];       // some path list names the waypoint
};
void takePathCensus(const WaypointStore& store, PathCensus* census);

constexpr unsigned kNoPathsWarning = 1;     // "Waypoint %d has got no paths!"
constexpr unsigned kNotReachedWarning = 2;  // "No paths leading to waypoint %d !"

// The warnings of the store's waypoint i, a set of the bits above.
unsigned linkWarnings(const WaypointStore& store, const PathCensus& census, int32_t i);

// The text of one warning of waypoint i, line end included, as navmeld
// prints it. The warnings of one waypoint are printed in the order of their
// bits, the waypoints in index order.
std::string linkWarningText(int32_t i, unsigned warning);
