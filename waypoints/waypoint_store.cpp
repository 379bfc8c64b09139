#include "waypoint_store.h"

#include <cstdio>
#include <cstring>

#include "link_pool.h"
#include "messages.h"

WaypointStore g_store;

namespace {

// Puts each value into the first empty entry of the chain, or into a new node
// behind its last one. Only the last node can have empty entries, and there
// they follow the filled ones, so the first empty entry is found in the tail.
// Returns how many values were stored: all of them, unless a node could not
// be had.
size_t appendToChain(LinkNode*& head, LinkNode*& tail, const int16_t* values, size_t n) {
  int next = 4;  // the tail's first empty entry; 4 when it has none
  if (tail) {
    next = 0;
    while (next < 4 && tail->entries[next] != -1) ++next;
  }
  size_t i = 0;
  while (i < n) {
    if (next == 4) {
      LinkNode* node = allocateLinkNode();
      if (!node) return i;
      if (tail)
        tail->next = node;
      else
        head = node;
      tail = node;
      next = 0;
      const int16_t* four = values + i;
      if (n - i >= 4 && four[0] != -1 && four[1] != -1 && four[2] != -1 && four[3] != -1) {
        std::memcpy(node->entries, four, sizeof node->entries);  // a whole node at once
        next = 4;
        i += 4;
        continue;
      }
    }
    int16_t value = values[i++];
    tail->entries[next] = value;
    if (value != -1) ++next;
  }
  return n;
}

// Set by the first append that could not have a node; its message is printed
// then, and not again until cleared.
bool g_linkAllocationFailed = false;

void reportAllocationFailure(const char* message) {
  if (g_linkAllocationFailed) return;
  g_linkAllocationFailed = true;
  printMessage("%s", message);
}

bool inUse(int16_t slot) { return slot >= 0 && slot < g_store.waypointCount; }

bool isWayLink(int16_t from, int16_t to) {
  return inUse(from) && inUse(to) && (g_store.records[from].flags & kWayBit) &&
         (g_store.records[to].flags & kWayBit);
}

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

void dropSlotsFrom(int32_t first, const LinkPoolMark& mark) {
  for (int32_t j = first; j < g_store.waypointCount; ++j) {
    g_store.records[j] = WaypointRecord{};
    g_store.pathHeads[j] = g_store.pathTails[j] = nullptr;
    g_store.wayHeads[j] = g_store.wayTails[j] = nullptr;
  }
  g_store.waypointCount = first;
  releaseLinkNodesSince(mark);
}

void appendPath(int16_t from, int16_t to) { appendPaths(from, &to, 1); }

void appendWay(int16_t from, int16_t to) { appendWays(from, &to, 1); }

void appendPaths(int16_t from, const int16_t* targets, size_t n) {
  if (appendToChain(g_store.pathHeads[from], g_store.pathTails[from], targets, n) < n)
    reportAllocationFailure("ZARVOK - Error allocating memory for path!");
}

void appendWays(int16_t from, const int16_t* targets, size_t n) {
  // The links that pass the checks are stored a batch at a time.
  int16_t accepted[1024];
  size_t count = 0;
  auto store = [&] {
    if (count == 0) return;
    if (appendToChain(g_store.wayHeads[from], g_store.wayTails[from], accepted, count) < count)
      reportAllocationFailure("ZARVOK - Error allocating memory for ways!");
    count = 0;
  };
  if (!isWayLink(from, from)) return;  // no way link can start at from
  for (size_t i = 0; i < n; ++i) {
    int16_t to = targets[i];
    accepted[count] = to;
    count += inUse(to) && (g_store.records[to].flags & kWayBit) ? 1 : 0;
    if (count == sizeof accepted / sizeof accepted[0]) store();
  }
  store();
}

bool linkAllocationFailed() { return g_linkAllocationFailed; }

void clearLinkAllocationFailure() { g_linkAllocationFailed = false; }

void clearStore() {
  releaseAllLinkNodes();
  std::memset(&g_store, 0, sizeof g_store);
  g_linkAllocationFailed = false;
}

size_t countLinks(const LinkNode* node) {
  size_t count = 0;
  for (; node; node = node->next)
    for (int16_t entry : node->entries) count += entry != -1 ? 1 : 0;
  return count;
}
