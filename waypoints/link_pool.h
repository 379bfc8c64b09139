// Storage for link nodes. Nodes are handed out from large blocks, so a file
// with millions of links neither calls the allocator per node nor spends more
// than the node itself on each one. Nodes are given back all at once.
#pragma once

#include <cstddef>

#include "waypoint_store.h"

// The part of the current block not handed out yet.
struct LinkPoolSpan {
  LinkNode* next = nullptr;
  LinkNode* end = nullptr;
};
extern LinkPoolSpan g_linkPoolSpan;

// Starts a new block and hands out its first node; null when none can be had.
LinkNode* allocateLinkNodeFromNewBlock();

// A fresh node with all four entries empty and no next node, or null when no
// block can be had.
inline LinkNode* allocateLinkNode() {
  LinkNode* node = g_linkPoolSpan.next;
  if (node == g_linkPoolSpan.end) return allocateLinkNodeFromNewBlock();
  g_linkPoolSpan.next = node + 1;
  node->entries[0] = node->entries[1] = node->entries[2] = node->entries[3] = -1;
  node->next = nullptr;
  return node;
}

// Gives back every node handed out so far.
void releaseAllLinkNodes();

// Where the pool stands: nodes handed out after a mark can be given back
// alone, as when a load is undone.
struct LinkPoolMark {
  size_t blockCount = 0;
  size_t nodesInBlocks = 0;
  LinkPoolSpan span;
};
LinkPoolMark markLinkPool();

// Gives back every node handed out since `mark` was taken; the nodes handed
// out before stay as they are.
void releaseLinkNodesSince(const LinkPoolMark& mark);

// Caps the number of nodes that can be handed out (0 = no cap), so that an
// allocation failure can be provoked in tests.
void setLinkNodeLimit(size_t nodes);
