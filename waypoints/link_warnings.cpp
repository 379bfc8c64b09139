/*
 * Finds the waypoint warnings in two steps: one census over the path lists, then a lookup for each
 * waypoint, which holds only while the store stays as the census saw it.
 */
#include "link_warnings.h"

#include <cstdio>

void takePathCensus(const WaypointStore& store, PathCensus* census) {
  const int32_t count = store.waypointCount;
  // Slots past the waypoint count are cleared too, so the caller need not initialize the census.
  for (int32_t k = 0; k < kMaxSlots; ++k) {
    census->pathCount[k] = k < count ? int16_t(store.pathLinks[k]) : 0;
    census->reached[k] = false;
  }
  // The lists are read only until every waypoint is known to be reached:
  // in a large map that is soon.
  int32_t unreached = count;
  for (int32_t k = 0; k < count && unreached > 0; ++k) {
    for (const LinkNode* node = store.pathHeads[k]; node && unreached > 0; node = node->next) {
      for (int16_t target : node->entries) {
        // The range test also skips the -1 of empty entries. Only a first sighting counts down:
        // lists {1, 1}, {2}, {0} take unreached from 3 through 2, 2, 1 to 0.
        if (target >= 0 && target < count && !census->reached[target]) {
          census->reached[target] = true;
          --unreached;
        }
      }
    }
  }
}

unsigned linkWarnings(const WaypointStore& store, const PathCensus& census, int32_t i) {
  if (store.records[i].flags & kExemptBits) return 0;
  unsigned warnings = 0;
  if (census.pathCount[i] == 0) warnings |= kNoPathsWarning;
  if (!census.reached[i]) warnings |= kNotReachedWarning;
  return warnings;
}

std::string linkWarningText(int32_t i, unsigned warning) {
  char text[64];
  // Expects a single bit: both bits together would give the second text.
  if (warning == kNoPathsWarning)
    std::snprintf(text, sizeof text, "WARNING: Waypoint %d has got no paths!\n", i);
  else
    std::snprintf(text, sizeof text, "WARNING: No paths leading to waypoint %d !\n", i);
  return text;
}
