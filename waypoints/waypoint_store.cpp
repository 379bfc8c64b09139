#include "waypoint_store.h"

#include <cstdio>
#include <cstring>

#include "link_pool.h"

WaypointStore g_store;

namespace {

// Puts `value` into the first empty entry of the chain, or into a new node
// behind its last one. Only the last node can have an empty entry.
bool appendToChain(LinkNode*& head, LinkNode*& tail, int16_t value) {
  if (tail) {
    for (int16_t& entry : tail->entries) {
      if (entry == -1) {
        entry = value;
        return true;
      }
    }
  }
  LinkNode* node = allocateLinkNode();
  if (!node) return false;
  node->entries[0] = value;
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
  return true;
}

bool inUse(int16_t slot) { return slot >= 0 && slot < g_store.waypointCount; }

}  // namespace

void resetStore() {
  if (g_store.linksHeld) releaseAllLinkNodes();
  std::memset(g_store.records, 0, sizeof g_store.records);
  for (int i = 0; i < kMaxSlots; ++i) {
    g_store.pathHeads[i] = g_store.wayHeads[i] = nullptr;
    g_store.pathTails[i] = g_store.wayTails[i] = nullptr;
  }
  g_store.waypointCount = 0;
  for (PairEntry& pair : g_store.pairs) pair = PairEntry{-1, -1};
}

void appendPath(int16_t from, int16_t to) {
  if (!appendToChain(g_store.pathHeads[from], g_store.pathTails[from], to)) {
    std::printf("ZARVOK - Error allocating memory for path!");
  }
}

void appendWay(int16_t from, int16_t to) {
  if (!inUse(from) || !inUse(to)) return;
  if (!(g_store.records[from].flags & kWayBit) || !(g_store.records[to].flags & kWayBit)) return;
  if (!appendToChain(g_store.wayHeads[from], g_store.wayTails[from], to)) {
    std::printf("ZARVOK - Error allocating memory for ways!");
  }
}

void clearStore() {
  releaseAllLinkNodes();
  std::memset(&g_store, 0, sizeof g_store);
}

size_t countLinks(const LinkNode* node) {
  size_t count = 0;
  forEachLink(node, [&](int16_t) { ++count; });
  return count;
}
