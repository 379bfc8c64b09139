// Storage for link nodes, one pool for each store. Nodes are handed out from
// large blocks, so a file with millions of links neither calls the allocator
// per node nor spends more than the node itself on each one. Nodes are
// given back all at once, or all those handed out since a mark, or all those
// handed out before one.
#pragma once

#include <cstddef>

#include "link_node.h"

// The part of the current block not handed out yet.
struct LinkPoolSpan {
  LinkNode* next;
  LinkNode* end;
};

// A pool, empty when all zero (as a value-initialized or static store holds
// it). Only the functions below touch its fields.
struct LinkPool {
  LinkPoolSpan span;
  void** blocks;         // malloc'd list of the blocks handed out
  size_t blockCount;
  size_t blockCapacity;
  size_t nodesInBlocks;  // nodes of all blocks, the current one included
  size_t limit;          // the most nodes it hands out; 0 = no cap
};

// Starts a new block; false when none can be had.
bool startLinkPoolBlock(LinkPool& pool);

// A fresh node with all four entries empty and no next node, or null when no
// block can be had.
inline LinkNode* allocateLinkNode(LinkPool& pool) {
  LinkNode* node = pool.span.next;
  if (node == pool.span.end) {
    if (!startLinkPoolBlock(pool)) return nullptr;
    node = pool.span.next;
  }
  pool.span.next = node + 1;
  node->entries[0] = node->entries[1] = node->entries[2] = node->entries[3] = -1;
  node->next = nullptr;
  return node;
}

// Up to `wanted` nodes that follow each other in memory, at least one, for
// the caller to fill whole: entries and next pointers are not set. *got is
// how many; null when no block can be had.
inline LinkNode* allocateLinkNodes(LinkPool& pool, size_t wanted, size_t* got) {
  if (pool.span.next == pool.span.end && !startLinkPoolBlock(pool)) return nullptr;
  LinkNode* nodes = pool.span.next;
  size_t room = size_t(pool.span.end - nodes);
  *got = wanted < room ? wanted : room;
  pool.span.next = nodes + *got;
  return nodes;
}

// Gives back every node handed out so far, and the pool's own memory: the
// pool is then as a new one (its cap kept).
void releaseAllLinkNodes(LinkPool& pool);

// Where the pool stands: nodes handed out after a mark can be given back
// alone, as when a load is undone.
struct LinkPoolMark {
  size_t blockCount = 0;
  size_t nodesInBlocks = 0;
  LinkPoolSpan span = {nullptr, nullptr};
  size_t setAside = 0;  // nodes of the span that markLinkPoolAfresh left unused
};
LinkPoolMark markLinkPool(const LinkPool& pool);

// The same, and the nodes handed out after the mark come from new blocks, so
// that those handed out before it can be given back alone, as when a load
// that replaces the store's links is done.
LinkPoolMark markLinkPoolAfresh(LinkPool& pool);

// Gives back every node handed out since `mark` was taken; the nodes handed
// out before stay as they are.
void releaseLinkNodesSince(LinkPool& pool, const LinkPoolMark& mark);

// Gives back every node handed out before `mark` (from markLinkPoolAfresh)
// was taken; the nodes handed out since stay as they are.
void releaseLinkNodesBefore(LinkPool& pool, const LinkPoolMark& mark);

// Caps the number of nodes that the pool hands out (0 = no cap), so that an
// allocation failure can be provoked in tests.
void setLinkNodeLimit(LinkPool& pool, size_t nodes);
