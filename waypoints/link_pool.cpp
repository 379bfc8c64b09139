#include "link_pool.h"

#include <cstdlib>
#include <cstring>

#include "memory_blocks.h"

LinkPoolSpan g_linkPoolSpan;

namespace {

constexpr size_t kNodesPerBlock = kMemoryBlockSize / sizeof(LinkNode);

void** g_blocks = nullptr;  // malloc'd list of the blocks handed out
size_t g_blockCount = 0;
size_t g_blockCapacity = 0;
size_t g_nodesInBlocks = 0;  // nodes of all blocks, the current one included
size_t g_limit = 0;

// The first block is in the program's data: most maps need no other, and
// it costs neither a call to the system nor a page until it is used. A
// program that merges again and again (tests, fuzzing) uses it each time.
LinkNode g_firstBlock[kNodesPerBlock];
bool g_firstBlockInUse = false;

// Frees a block, or makes the first one free for use again.
void giveBackBlock(void* block) {
  if (block == g_firstBlock)
    g_firstBlockInUse = false;
  else
    freeMemoryBlock(block);
}

}  // namespace

bool startLinkPoolBlock() {
  size_t nodes = kNodesPerBlock;
  if (g_limit != 0) {
    size_t handedOut = g_nodesInBlocks;
    if (handedOut >= g_limit) return false;
    if (g_limit - handedOut < nodes) nodes = g_limit - handedOut;
  }
  if (g_blockCount == g_blockCapacity) {
    size_t capacity = g_blockCapacity ? g_blockCapacity * 2 : 64;
    void* list = std::realloc(g_blocks, capacity * sizeof(void*));
    if (!list) return false;
    g_blocks = static_cast<void**>(list);
    g_blockCapacity = capacity;
  }
  void* block = g_firstBlock;
  if (!g_firstBlockInUse) {
    g_firstBlockInUse = true;
  } else {
    block = allocateMemoryBlock();
    if (!block) return false;
  }
  g_blocks[g_blockCount++] = block;
  g_nodesInBlocks += nodes;
  LinkNode* first = static_cast<LinkNode*>(block);
  g_linkPoolSpan.next = first;
  g_linkPoolSpan.end = first + nodes;
  return true;
}

void releaseAllLinkNodes() {
  for (size_t i = 0; i < g_blockCount; ++i) giveBackBlock(g_blocks[i]);
  std::free(g_blocks);
  g_blocks = nullptr;
  g_blockCount = g_blockCapacity = g_nodesInBlocks = 0;
  g_linkPoolSpan = LinkPoolSpan();
}

LinkPoolMark markLinkPool() {
  LinkPoolMark mark;
  mark.blockCount = g_blockCount;
  mark.nodesInBlocks = g_nodesInBlocks;
  mark.span = g_linkPoolSpan;
  return mark;
}

LinkPoolMark markLinkPoolAfresh() {
  LinkPoolMark mark = markLinkPool();
  // The rest of the current block stays unused until the mark is undone; it
  // does not count against the cap meanwhile.
  mark.setAside = size_t(g_linkPoolSpan.end - g_linkPoolSpan.next);
  g_nodesInBlocks -= mark.setAside;
  g_linkPoolSpan = LinkPoolSpan();
  return mark;
}

void releaseLinkNodesSince(const LinkPoolMark& mark) {
  if (mark.blockCount == 0) {
    releaseAllLinkNodes();
    return;
  }
  for (size_t i = mark.blockCount; i < g_blockCount; ++i) giveBackBlock(g_blocks[i]);
  g_blockCount = mark.blockCount;
  g_nodesInBlocks = mark.nodesInBlocks;
  g_linkPoolSpan = mark.span;
}

void releaseLinkNodesBefore(const LinkPoolMark& mark) {
  // The blocks before the mark hold nothing handed out since: it started a
  // new block.
  for (size_t i = 0; i < mark.blockCount; ++i) giveBackBlock(g_blocks[i]);
  g_blockCount -= mark.blockCount;
  std::memmove(g_blocks, g_blocks + mark.blockCount, g_blockCount * sizeof(void*));
  g_nodesInBlocks -= mark.nodesInBlocks - mark.setAside;
}

void setLinkNodeLimit(size_t nodes) { g_limit = nodes; }
