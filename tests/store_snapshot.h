// A comparable copy of everything the waypoint store holds, for checking
// that an operation changed exactly what it should.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "waypoint_store.h"

struct StoreSnapshot {
  int32_t waypointCount = 0;
  std::vector<uint32_t> records;  // flags and origin of every slot in use
  std::vector<std::vector<int16_t>> paths, ways;
  std::vector<int32_t> pairs;  // all 50 slots, first and second values
  int32_t pairCount = 0;
  std::string mapname, description;

  bool operator==(const StoreSnapshot& o) const {
    return waypointCount == o.waypointCount && records == o.records && paths == o.paths &&
           ways == o.ways && pairs == o.pairs && pairCount == o.pairCount && mapname == o.mapname &&
           description == o.description;
  }
  bool operator!=(const StoreSnapshot& o) const { return !(*this == o); }
};

inline std::vector<int16_t> linksOf(const LinkNode* head) {
  std::vector<int16_t> links;
  forEachLink(head, [&](int16_t t) { links.push_back(t); });
  return links;
}

inline StoreSnapshot snapshotStore() {
  StoreSnapshot s;
  s.waypointCount = g_store.waypointCount;
  for (int i = 0; i < kMaxSlots; ++i) {
    bool inUse = i < g_store.waypointCount;
    const WaypointRecord& r = g_store.records[i];
    if (inUse) s.records.insert(s.records.end(), {r.flags, r.origin[0], r.origin[1], r.origin[2]});
    // Slots beyond the count must stay empty; keep them in the comparison.
    if (inUse || g_store.pathHeads[i] || g_store.wayHeads[i]) {
      s.paths.push_back(linksOf(g_store.pathHeads[i]));
      s.ways.push_back(linksOf(g_store.wayHeads[i]));
    }
  }
  for (const PairEntry& p : g_store.pairs) s.pairs.insert(s.pairs.end(), {p.first, p.second});
  s.pairCount = g_store.pairCount;
  s.mapname = g_store.mapname;
  s.description = g_store.description;
  return s;
}
