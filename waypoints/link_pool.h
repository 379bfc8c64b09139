// Storage for link nodes. Nodes are handed out from large blocks, so a file
// with millions of links neither calls the allocator per node nor spends more
// than the node itself on each one. Nodes are given back all at once, or all
// those handed out since a mark, or all those handed out before one.
#pragma once

#include <cstddef>

#include "link_node.h"

// The part of the current block not handed out yet.
struct LinkPoolSpan {
  LinkNode* next = nullptr;
  LinkNode* end = nullptr;
};
extern LinkPoolSpan g_linkPoolSpan;

// Starts a new block; false when none can be had.
bool startLinkPoolBlock();

// A fresh node with all four entries empty and no next node, or null when no
// block can be had.
inline LinkNode* allocateLinkNode() {
  LinkNode* node = g_linkPoolSpan.next;
  if (node == g_linkPoolSpan.end) {
    if (!startLinkPoolBlock()) return nullptr;
    node = g_linkPoolSpan.next;
  }
  g_linkPoolSpan.next = node + 1;
  node->entries[0] = node->entries[1] = node->entries[2] = node->entries[3] = -1;
  node->next = nullptr;
  return node;
}

// Up to `wanted` nodes that follow each other in memory, at least one, for
// the caller to fill whole: entries and next pointers are not set. *got is
// how many; null when no block can be had.
inline LinkNode* allocateLinkNodes(size_t wanted, size_t* got) {
  if (g_linkPoolSpan.next == g_linkPoolSpan.end && !startLinkPoolBlock()) return nullptr;
  LinkNode* nodes = g_linkPoolSpan.next;
  size_t room = size_t(g_linkPoolSpan.end - nodes);
  *got = wanted < room ? wanted : room;
  g_linkPoolSpan.next = nodes + *got;
  return nodes;
}

// Gives back every node handed out so far.
void releaseAllLinkNodes();

// Where the pool stands: nodes handed out after a mark can be given back
// alone, as when a load is undone.
struct LinkPoolMark {
  size_t blockCount = 0;
  size_t nodesInBlocks = 0;
  LinkPoolSpan span;
  size_t setAside = 0;  // nodes of the span that markLinkPoolAfresh left unused
};
LinkPoolMark markLinkPool();

// The same, and the nodes handed out after the mark come from new blocks, so
// that those handed out before it can be given back alone, as when a load
// that replaces the store's links is done.
LinkPoolMark markLinkPoolAfresh();

// Gives back every node handed out since `mark` was taken; the nodes handed
// out before stay as they are.
void releaseLinkNodesSince(const LinkPoolMark& mark);

// Gives back every node handed out before `mark` (from markLinkPoolAfresh)
// was taken; the nodes handed out since stay as they are.
void releaseLinkNodesBefore(const LinkPoolMark& mark);

// Caps the number of nodes that can be handed out (0 = no cap), so that an
// allocation failure can be provoked in tests.
void setLinkNodeLimit(size_t nodes);
