// The in-memory store of waypoints: up to 1024 waypoint slots, each with a
// path list and a way list, the pair table, the map name and the
// description. The loader fills the store it is given, navmeld's console
// driver sets its description and the writer writes it out. navmeld has one
// for the whole process; a program that checks or shows files (meldpanel,
// wptview) loads them into a store of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link_node.h"
#include "link_pool.h"
#include "waypoint_header.h"

constexpr int kMaxSlots = 1024;
constexpr int kMaxPairs = 50;       // pair table entries, terminator included
constexpr int kDescriptionSize = 256;  // 255 characters and a NUL

constexpr uint32_t kWayBit = 0x00200000u;
// Any one of these exempts a waypoint from both link warnings of the writer.
constexpr uint32_t kExemptBits = 0x80000000u | 0x00004000u | 0x00000800u;

// 16 bytes, laid out as in the file. The origin is carried, never interpreted.
struct WaypointRecord {
  uint32_t flags;
  uint32_t origin[3];
};
static_assert(sizeof(WaypointRecord) == 16, "WaypointRecord is 16 bytes");

struct PairEntry {
  int32_t first;
  int32_t second;
};

// What a store holds but its link pool: plain values, copied whole when a
// load that may still be undone replaces them.
struct WaypointTables {
  WaypointRecord records[kMaxSlots];
  int32_t waypointCount;
  LinkNode* pathHeads[kMaxSlots];
  LinkNode* wayHeads[kMaxSlots];
  PairEntry pairs[kMaxPairs];  // the first entry whose first value is -1 ends it
  int32_t pairCount;           // entries filled before the terminator
  char mapname[kMapNameSize];
  char description[kDescriptionSize];
  bool linksHeld;              // set by a completed load: lists may hold nodes

  // Last node of each chain, so an append need not walk the chain, and the
  // number of its non-empty entries, so the writer need not count them.
  LinkNode* pathTails[kMaxSlots];
  LinkNode* wayTails[kMaxSlots];
  int32_t pathLinks[kMaxSlots];
  int32_t wayLinks[kMaxSlots];
};

// A store, empty when all zero: make it static, or value-initialize it
// (`WaypointStore store{};`, std::make_unique<WaypointStore>()). It owns the
// link nodes of its lists and gives them back when it goes.
struct WaypointStore : WaypointTables {
  LinkPool links;             // where the nodes of its lists come from
  bool allocationFailed;      // see linkAllocationFailed()

  WaypointStore() = default;
  ~WaypointStore();
  WaypointStore(const WaypointStore&) = delete;
  WaypointStore& operator=(const WaypointStore&) = delete;
};

// Empties the waypoint tables before a first file is read. Releases the link
// nodes only when linksHeld is set; leaves pairCount, mapname, description and
// linksHeld as they are.
void resetStore(WaypointStore& store);

// Undoes the loading of the slots from `first` on: empties them, sets the
// waypoint count back to `first` and gives back the link nodes handed out
// since `mark`, which was taken before they were loaded.
void dropSlotsFrom(WaypointStore& store, int32_t first, const LinkPoolMark& mark);

// A load in progress, so that one whose file turns out bad can be undone.
struct LoadCheckpoint {
  bool second;
  int32_t waypointCount;
  PairEntry pairs[kMaxPairs];
  int32_t pairCount;
  char mapname[kMapNameSize];
  // What a first load over a store that held anything replaces; null for
  // any other load.
  std::unique_ptr<WaypointTables> replaced;
  LinkPoolMark pool;  // where the pool stood when the load began
};

// Starts loading a file. A first file's load resets the store as
// resetStore() does, except that the links the store held are kept until
// the load is done, so that undoLoad() can give the store back as it was.
// False, with nothing changed, when there is no memory to keep what the
// load replaces.
bool beginLoad(WaypointStore& store, bool second, LoadCheckpoint* checkpoint);

// The load is complete: sets linksHeld, and a first file's load gives back
// the nodes of the links it replaced.
void finishLoad(WaypointStore& store, const LoadCheckpoint& checkpoint);

// Puts the store back as it was when the load began, giving back the nodes
// the load took; only the description keeps what the load set.
void undoLoad(WaypointStore& store, const LoadCheckpoint& checkpoint);

// Undoes the load and then empties the store as it is at program start,
// giving back every node; the map name and description stay as they are.
void emptyStoreAfterLoad(WaypointStore& store, const LoadCheckpoint& checkpoint);

// Appends `to` to the path list of slot `from`; no checks of either value.
void appendPath(WaypointStore& store, int16_t from, int16_t to);

// Appends `to` to the way list of slot `from` when both are slots in use and
// both records carry the way bit; otherwise does nothing.
void appendWay(WaypointStore& store, int16_t from, int16_t to);

// The same as calling appendPath or appendWay for each of n targets in turn,
// for loading millions of links.
void appendPaths(WaypointStore& store, int16_t from, const int16_t* targets, size_t n);
void appendWays(WaypointStore& store, int16_t from, const int16_t* targets, size_t n);

// Whether appendWays may keep all n targets at once, of `count` records in
// use: decided from their smallest and largest value, when both are in use
// and each record from the one to the other carries the way bit, as in a
// map whose way waypoints lie together. False sends it to check each target
// on its own; no record outside the `count` is read.
bool allWayTargets(const WaypointRecord* records, int32_t count, const int16_t* targets, size_t n);

// True once an append could not have a link node since the last
// clearLinkAllocationFailure(). The first append that fails prints
// "ZARVOK - Error allocating memory for path!" (or "... for ways!"); later
// failures print nothing, so a file with millions of links that do not fit
// gives one message, not millions.
bool linkAllocationFailed(const WaypointStore& store);
void clearLinkAllocationFailure(WaypointStore& store);

// Returns the store to its empty state, releasing every link node (the cap
// of its pool kept). For programs that run more than one merge in one store
// (tests, fuzzing).
void clearStore(WaypointStore& store);

// Calls `visit(target)` for each non-empty entry of a chain, in chain order.
template <typename Visit>
void forEachLink(const LinkNode* node, Visit visit) {
  for (; node; node = node->next)
    for (int16_t entry : node->entries)
      if (entry != -1) visit(entry);
}

// Number of non-empty entries of a chain.
size_t countLinks(const LinkNode* node);
