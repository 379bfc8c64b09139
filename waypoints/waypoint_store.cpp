#include "waypoint_store.h"

#include <cstdio>
#include <cstring>

#include "link_pool.h"
#include "messages.h"

WaypointStore g_store;

namespace {

// The store that a first file's load replaces, while the load may still be
// undone; only kept when the store held anything.
WaypointStore g_replaced;

// Puts values one at a time into the first empty entry of the chain, or into
// a new node behind its last one, as an append is defined. Returns how many
// were stored: all of them, unless a node could not be had.
size_t appendOneByOne(LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values, size_t n) {
  int next = 4;  // the tail's first empty entry; 4 when it has none
  if (tail) {
    next = 0;
    while (next < 4 && tail->entries[next] != -1) ++next;
  }
  for (size_t i = 0; i < n; ++i) {
    if (next == 4) {
      LinkNode* node = allocateLinkNode();
      if (!node) return i;
      if (tail)
        tail->next = node;
      else
        head = node;
      tail = node;
      next = 0;
    }
    int16_t value = values[i];
    tail->entries[next] = value;
    if (value != -1) {
      ++next;
      ++links;
    }
  }
  return n;
}

// The same, for values none of which is -1: each value simply takes the next
// entry, so whole nodes are filled at once, from runs of nodes that follow
// each other in memory.
size_t appendFilled(LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values, size_t n) {
  size_t i = 0;
  if (tail && tail->entries[3] == -1) {  // the tail's empty entries first
    int next = 0;
    while (tail->entries[next] != -1) ++next;
    for (; next < 4 && i < n; ++next) tail->entries[next] = values[i++];
  }
  while (i < n) {
    size_t got = 0;
    LinkNode* run = allocateLinkNodes((n - i + 3) / 4, &got);
    if (!run) break;
    for (size_t k = 0; k < got; ++k, i += 4) {
      LinkNode& node = run[k];
      if (n - i >= 4) {
        std::memcpy(node.entries, values + i, sizeof node.entries);
      } else {
        for (size_t e = 0; e < 4; ++e) node.entries[e] = i + e < n ? values[i + e] : int16_t(-1);
      }
      node.next = &node + 1;
    }
    run[got - 1].next = nullptr;
    if (tail)
      tail->next = run;
    else
      head = run;
    tail = run + got - 1;
  }
  if (i > n) i = n;
  links += int32_t(i);
  return i;
}

size_t appendToChain(LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values, size_t n) {
  size_t empty = 0;  // counted rather than searched for: the loop then runs vectorized
  for (size_t i = 0; i < n; ++i) empty += values[i] == -1 ? 1 : 0;
  return empty > 0 ? appendOneByOne(head, tail, links, values, n) : appendFilled(head, tail, links, values, n);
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

bool hasWayBit(int16_t slot) { return (g_store.records[slot].flags & kWayBit) != 0; }

void clearSlot(int32_t j) {
  g_store.records[j] = WaypointRecord{};
  g_store.pathHeads[j] = g_store.pathTails[j] = nullptr;
  g_store.wayHeads[j] = g_store.wayTails[j] = nullptr;
  g_store.pathLinks[j] = g_store.wayLinks[j] = 0;
}

}  // namespace

bool allWayTargets(const WaypointRecord* records, int32_t count, const int16_t* targets, size_t n) {
  if (n == 0) return true;
  int16_t low = targets[0], high = targets[0];
  for (size_t i = 1; i < n; ++i) {
    low = targets[i] < low ? targets[i] : low;
    high = targets[i] > high ? targets[i] : high;
  }
  auto inUse = [count](int16_t slot) { return slot >= 0 && slot < count; };
  auto hasWayBit = [records](int16_t slot) { return (records[slot].flags & kWayBit) != 0; };
  if (!inUse(low) || !inUse(high) || size_t(high - low) >= n) return false;
  for (int16_t slot = low; slot < high; ++slot)
    if (!hasWayBit(slot)) return false;
  return hasWayBit(high);
}

void resetStore() {
  if (g_store.linksHeld) releaseAllLinkNodes();
  std::memset(g_store.records, 0, sizeof g_store.records);
  for (int i = 0; i < kMaxSlots; ++i) {
    g_store.pathHeads[i] = g_store.wayHeads[i] = nullptr;
    g_store.pathTails[i] = g_store.wayTails[i] = nullptr;
    g_store.pathLinks[i] = g_store.wayLinks[i] = 0;
  }
  g_store.waypointCount = 0;
  for (PairEntry& pair : g_store.pairs) pair = PairEntry{-1, -1};
}

void dropSlotsFrom(int32_t first, const LinkPoolMark& mark) {
  for (int32_t j = first; j < g_store.waypointCount; ++j) clearSlot(j);
  g_store.waypointCount = first;
  releaseLinkNodesSince(mark);
}

void beginLoad(bool second, LoadCheckpoint* checkpoint) {
  checkpoint->second = second;
  checkpoint->waypointCount = g_store.waypointCount;
  std::memcpy(checkpoint->pairs, g_store.pairs, sizeof checkpoint->pairs);
  checkpoint->pairCount = g_store.pairCount;
  std::memcpy(checkpoint->mapname, g_store.mapname, sizeof checkpoint->mapname);
  checkpoint->replacesLinks = !second && (g_store.linksHeld || g_store.waypointCount > 0);
  if (checkpoint->replacesLinks) g_replaced = g_store;
  if (checkpoint->replacesLinks && g_store.linksHeld) {
    // The old links stay where they are until the load is done; the new ones
    // come from blocks of their own, so that the old ones can then go alone.
    checkpoint->pool = markLinkPoolAfresh();
    g_store.linksHeld = false;
  } else {
    checkpoint->pool = markLinkPool();
  }
  if (!second) resetStore();
}

void finishLoad(const LoadCheckpoint& checkpoint) {
  if (checkpoint.replacesLinks && g_replaced.linksHeld) releaseLinkNodesBefore(checkpoint.pool);
  g_store.linksHeld = true;
}

void undoLoad(const LoadCheckpoint& checkpoint) {
  if (checkpoint.replacesLinks) {
    releaseLinkNodesSince(checkpoint.pool);
    char description[kDescriptionSize];
    std::memcpy(description, g_store.description, sizeof description);
    g_store = g_replaced;
    std::memcpy(g_store.description, description, sizeof description);
    return;
  }
  dropSlotsFrom(checkpoint.second ? checkpoint.waypointCount : 0, checkpoint.pool);
  if (!checkpoint.second) g_store.waypointCount = checkpoint.waypointCount;
  std::memcpy(g_store.pairs, checkpoint.pairs, sizeof g_store.pairs);
  g_store.pairCount = checkpoint.pairCount;
  std::memcpy(g_store.mapname, checkpoint.mapname, sizeof g_store.mapname);
}

void emptyStoreAfterLoad(const LoadCheckpoint& checkpoint) {
  char mapname[kMapNameSize];
  std::memcpy(mapname, g_store.mapname, sizeof mapname);
  undoLoad(checkpoint);
  releaseAllLinkNodes();
  g_store.linksHeld = false;
  resetStore();
  g_store.pairCount = 0;
  std::memcpy(g_store.mapname, mapname, sizeof mapname);
}

void appendPath(int16_t from, int16_t to) { appendPaths(from, &to, 1); }

void appendWay(int16_t from, int16_t to) { appendWays(from, &to, 1); }

void appendPaths(int16_t from, const int16_t* targets, size_t n) {
  if (appendToChain(g_store.pathHeads[from], g_store.pathTails[from], g_store.pathLinks[from], targets, n) < n)
    reportAllocationFailure("ZARVOK - Error allocating memory for path!");
}

void appendWays(int16_t from, const int16_t* targets, size_t n) {
  if (!inUse(from) || !hasWayBit(from)) return;  // no way link can start at from
  LinkNode*& head = g_store.wayHeads[from];
  LinkNode*& tail = g_store.wayTails[from];
  int32_t& links = g_store.wayLinks[from];
  auto store = [&](const int16_t* accepted, size_t count) {
    if (appendToChain(head, tail, links, accepted, count) < count) {
      reportAllocationFailure("ZARVOK - Error allocating memory for ways!");
      return false;
    }
    return true;
  };
  if (allWayTargets(g_store.records, g_store.waypointCount, targets, n)) {
    store(targets, n);
    return;
  }
  // The links that pass the checks are stored a batch at a time.
  int16_t accepted[1024];
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    int16_t to = targets[i];
    accepted[count] = to;
    count += inUse(to) && hasWayBit(to) ? 1 : 0;
    if (count == sizeof accepted / sizeof accepted[0]) {
      if (!store(accepted, count)) return;
      count = 0;
    }
  }
  if (count > 0) store(accepted, count);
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
