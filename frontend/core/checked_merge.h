// The merge as meldpanel's check loaded it, kept from the check until
// navmeld has ended so that navmeld's result can be checked against it
// (result_check.h).
#pragma once

#include <cstdint>
#include <memory>

#include "waypoint_store.h"

// The store that the check loaded the first file into and appended the
// second to, and how much of it the first file brought.
struct CheckedMerge {
  std::shared_ptr<const WaypointStore> store;  // null: nothing was kept
  int32_t firstCount = 0;                      // the first file's waypoints
  int32_t firstPairs = 0;                      // and its pair entries
};
