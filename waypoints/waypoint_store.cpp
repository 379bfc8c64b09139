#include "waypoint_store.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "link_pool.h"
#include "messages.h"

namespace {

// Puts values one at a time into the first empty entry of the chain, or into
// a new node behind its last one, as an append is defined. Returns how many
// were stored: all of them, unless a node could not be had.
size_t appendOneByOne(LinkPool& pool, LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values, size_t n) {
  int next = 4;  // the tail's first empty entry; 4 when it has none
  if (tail) {
    next = 0;
    while (next < 4 && tail->entries[next] != -1) ++next;
  }
  for (size_t i = 0; i < n; ++i) {
    if (next == 4) {
      LinkNode* node = allocateLinkNode(pool);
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
size_t appendFilled(LinkPool& pool, LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values, size_t n) {
  size_t i = 0;
  if (tail && tail->entries[3] == -1) {  // the tail's empty entries first
    int next = 0;
    while (tail->entries[next] != -1) ++next;
    for (; next < 4 && i < n; ++next) tail->entries[next] = values[i++];
  }
  while (i < n) {
    size_t got = 0;
    LinkNode* run = allocateLinkNodes(pool, (n - i + 3) / 4, &got);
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

size_t appendToChain(LinkPool& pool, LinkNode*& head, LinkNode*& tail, int32_t& links, const int16_t* values,
                     size_t n) {
  size_t empty = 0;  // counted rather than searched for: the loop then runs vectorized
  for (size_t i = 0; i < n; ++i) empty += values[i] == -1 ? 1 : 0;
  return empty > 0 ? appendOneByOne(pool, head, tail, links, values, n)
                   : appendFilled(pool, head, tail, links, values, n);
}

// The first append that could not have a node sets the store's flag and
// prints the message; later ones print nothing until the flag is cleared.
void reportAllocationFailure(WaypointStore& store, const char* message) {
  if (store.allocationFailed) return;
  store.allocationFailed = true;
  printMessage("%s", message);
}

bool inUse(const WaypointStore& store, int16_t slot) { return slot >= 0 && slot < store.waypointCount; }

bool hasWayBit(const WaypointStore& store, int16_t slot) { return (store.records[slot].flags & kWayBit) != 0; }

void clearSlot(WaypointStore& store, int32_t j) {
  store.records[j] = WaypointRecord{};
  store.pathHeads[j] = store.pathTails[j] = nullptr;
  store.wayHeads[j] = store.wayTails[j] = nullptr;
  store.pathLinks[j] = store.wayLinks[j] = 0;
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

WaypointStore::~WaypointStore() { releaseAllLinkNodes(links); }

void resetStore(WaypointStore& store) {
  if (store.linksHeld) releaseAllLinkNodes(store.links);
  std::memset(store.records, 0, sizeof store.records);
  for (int i = 0; i < kMaxSlots; ++i) {
    store.pathHeads[i] = store.wayHeads[i] = nullptr;
    store.pathTails[i] = store.wayTails[i] = nullptr;
    store.pathLinks[i] = store.wayLinks[i] = 0;
  }
  store.waypointCount = 0;
  for (PairEntry& pair : store.pairs) pair = PairEntry{-1, -1};
}

void dropSlotsFrom(WaypointStore& store, int32_t first, const LinkPoolMark& mark) {
  for (int32_t j = first; j < store.waypointCount; ++j) clearSlot(store, j);
  store.waypointCount = first;
  releaseLinkNodesSince(store.links, mark);
}

bool beginLoad(WaypointStore& store, bool second, LoadCheckpoint* checkpoint) {
  checkpoint->replaced.reset();
  if (!second && (store.linksHeld || store.waypointCount > 0)) {
    checkpoint->replaced.reset(new (std::nothrow) WaypointTables(store));
    if (!checkpoint->replaced) return false;
  }
  checkpoint->second = second;
  checkpoint->waypointCount = store.waypointCount;
  std::memcpy(checkpoint->pairs, store.pairs, sizeof checkpoint->pairs);
  checkpoint->pairCount = store.pairCount;
  std::memcpy(checkpoint->mapname, store.mapname, sizeof checkpoint->mapname);
  if (checkpoint->replaced && store.linksHeld) {
    // The old links stay where they are until the load is done; the new ones
    // come from blocks of their own, so that the old ones can then go alone.
    checkpoint->pool = markLinkPoolAfresh(store.links);
    store.linksHeld = false;
  } else {
    checkpoint->pool = markLinkPool(store.links);
  }
  if (!second) resetStore(store);
  return true;
}

void finishLoad(WaypointStore& store, const LoadCheckpoint& checkpoint) {
  if (checkpoint.replaced && checkpoint.replaced->linksHeld) releaseLinkNodesBefore(store.links, checkpoint.pool);
  store.linksHeld = true;
}

void undoLoad(WaypointStore& store, const LoadCheckpoint& checkpoint) {
  if (checkpoint.replaced) {
    releaseLinkNodesSince(store.links, checkpoint.pool);
    char description[kDescriptionSize];
    std::memcpy(description, store.description, sizeof description);
    static_cast<WaypointTables&>(store) = *checkpoint.replaced;
    std::memcpy(store.description, description, sizeof description);
    return;
  }
  dropSlotsFrom(store, checkpoint.second ? checkpoint.waypointCount : 0, checkpoint.pool);
  if (!checkpoint.second) store.waypointCount = checkpoint.waypointCount;
  std::memcpy(store.pairs, checkpoint.pairs, sizeof store.pairs);
  store.pairCount = checkpoint.pairCount;
  std::memcpy(store.mapname, checkpoint.mapname, sizeof store.mapname);
}

void emptyStoreAfterLoad(WaypointStore& store, const LoadCheckpoint& checkpoint) {
  char mapname[kMapNameSize];
  std::memcpy(mapname, store.mapname, sizeof mapname);
  undoLoad(store, checkpoint);
  releaseAllLinkNodes(store.links);
  store.linksHeld = false;
  resetStore(store);
  store.pairCount = 0;
  std::memcpy(store.mapname, mapname, sizeof mapname);
}

void appendPath(WaypointStore& store, int16_t from, int16_t to) { appendPaths(store, from, &to, 1); }

void appendWay(WaypointStore& store, int16_t from, int16_t to) { appendWays(store, from, &to, 1); }

void appendPaths(WaypointStore& store, int16_t from, const int16_t* targets, size_t n) {
  if (appendToChain(store.links, store.pathHeads[from], store.pathTails[from], store.pathLinks[from], targets, n) <
      n)
    reportAllocationFailure(store, "ZARVOK - Error allocating memory for path!");
}

void appendWays(WaypointStore& store, int16_t from, const int16_t* targets, size_t n) {
  if (!inUse(store, from) || !hasWayBit(store, from)) return;  // no way link can start at from
  LinkNode*& head = store.wayHeads[from];
  LinkNode*& tail = store.wayTails[from];
  int32_t& links = store.wayLinks[from];
  auto keep = [&](const int16_t* accepted, size_t count) {
    if (appendToChain(store.links, head, tail, links, accepted, count) < count) {
      reportAllocationFailure(store, "ZARVOK - Error allocating memory for ways!");
      return false;
    }
    return true;
  };
  if (allWayTargets(store.records, store.waypointCount, targets, n)) {
    keep(targets, n);
    return;
  }
  // The links that pass the checks are stored a batch at a time.
  int16_t accepted[1024];
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    int16_t to = targets[i];
    accepted[count] = to;
    count += inUse(store, to) && hasWayBit(store, to) ? 1 : 0;
    if (count == sizeof accepted / sizeof accepted[0]) {
      if (!keep(accepted, count)) return;
      count = 0;
    }
  }
  if (count > 0) keep(accepted, count);
}

bool linkAllocationFailed(const WaypointStore& store) { return store.allocationFailed; }

void clearLinkAllocationFailure(WaypointStore& store) { store.allocationFailed = false; }

void clearStore(WaypointStore& store) {
  releaseAllLinkNodes(store.links);
  std::memset(static_cast<WaypointTables*>(&store), 0, sizeof(WaypointTables));
  store.allocationFailed = false;
}

size_t countLinks(const LinkNode* node) {
  size_t count = 0;
  for (; node; node = node->next)
    for (int16_t entry : node->entries) count += entry != -1 ? 1 : 0;
  return count;
}
