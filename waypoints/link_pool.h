// Storage for link nodes. Nodes are handed out from large blocks, so a file
// with millions of links neither calls the allocator per node nor spends more
// than the node itself on each one. Nodes are given back all at once.
#pragma once

#include <cstddef>

struct LinkNode;

// A fresh node with all four entries empty and no next node, or null when no
// block can be had.
LinkNode* allocateLinkNode();

// Gives back every node handed out so far.
void releaseAllLinkNodes();

// Caps the number of nodes that can be handed out (0 = no cap), so that an
// allocation failure can be provoked in tests.
void setLinkNodeLimit(size_t nodes);
