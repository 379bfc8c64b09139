// A comparable copy of everything a waypoint store holds, for checking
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

inline StoreSnapshot snapshotStore(const WaypointStore& store) {
  StoreSnapshot s;
  s.waypointCount = store.waypointCount;
  for (int i = 0; i < kMaxSlots; ++i) {
    bool inUse = i < store.waypointCount;
    const WaypointRecord& r = store.records[i];
    if (inUse) s.records.insert(s.records.end(), {r.flags, r.origin[0], r.origin[1], r.origin[2]});
    // Slots beyond the count must stay empty; keep them in the comparison.
    if (inUse || store.pathHeads[i] || store.wayHeads[i]) {
      s.paths.push_back(linksOf(store.pathHeads[i]));
      s.ways.push_back(linksOf(store.wayHeads[i]));
    }
  }
  for (const PairEntry& p : store.pairs) s.pairs.insert(s.pairs.end(), {p.first, p.second});
  s.pairCount = store.pairCount;
  s.mapname = store.mapname;
  s.description = store.description;
  return s;
}
