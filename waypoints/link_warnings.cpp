#include "link_warnings.h"

#include <cstdio>

void takePathCensus(PathCensus* census) {
  const int32_t count = g_store.waypointCount;
  for (int32_t k = 0; k < kMaxSlots; ++k) {
    census->pathCount[k] = 0;
    census->reached[k] = false;
  }
  for (int32_t k = 0; k < count; ++k) {
    int16_t n = 0;
    forEachLink(g_store.pathHeads[k], [&](int16_t target) {
      ++n;
      if (target >= 0 && target < count) census->reached[target] = true;
    });
    census->pathCount[k] = n;
  }
}

unsigned linkWarnings(const PathCensus& census, int32_t i) {
  if (g_store.records[i].flags & kExemptBits) return 0;
  unsigned warnings = 0;
  if (census.pathCount[i] == 0) warnings |= kNoPathsWarning;
  if (!census.reached[i]) warnings |= kNotReachedWarning;
  return warnings;
}

std::string linkWarningText(int32_t i, unsigned warning) {
  char text[64];
  if (warning == kNoPathsWarning)
    std::snprintf(text, sizeof text, "WARNING: Waypoint %d has got no paths!\n", i);
  else
    std::snprintf(text, sizeof text, "WARNING: No paths leading to waypoint %d !\n", i);
  return text;
}
