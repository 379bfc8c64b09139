#include "link_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "memory_blocks.h"

namespace {

constexpr size_t kNodesPerBlock = kMemoryBlockSize / sizeof(LinkNode);

// One block in the program's data, for the first pool that needs one: most
// maps need no other, and it costs neither a call to the system nor a page
// until it is used. A pool that gives it back leaves it to the next (a
// program that merges again and again, such as a test or the fuzzer, uses
// it each time); a pool that finds it taken asks the system.
LinkNode g_spareBlock[kNodesPerBlock];
std::atomic<bool> g_spareBlockTaken{false};

void* takeBlock() {
  bool expected = false;
  if (g_spareBlockTaken.compare_exchange_strong(expected, true)) return g_spareBlock;
  return allocateMemoryBlock();
}

void giveBackBlock(void* block) {
  if (block == g_spareBlock)
    g_spareBlockTaken = false;
  else
    freeMemoryBlock(block);
}

}  // namespace

bool startLinkPoolBlock(LinkPool& pool) {
  size_t nodes = kNodesPerBlock;
  if (pool.limit != 0) {
    if (pool.nodesInBlocks >= pool.limit) return false;
    if (pool.limit - pool.nodesInBlocks < nodes) nodes = pool.limit - pool.nodesInBlocks;
  }
  if (pool.blockCount == pool.blockCapacity) {
    size_t capacity = pool.blockCapacity ? pool.blockCapacity * 2 : 64;
    void* list = std::realloc(pool.blocks, capacity * sizeof(void*));
    if (!list) return false;
    pool.blocks = static_cast<void**>(list);
    pool.blockCapacity = capacity;
  }
  void* block = takeBlock();
  if (!block) return false;
  pool.blocks[pool.blockCount++] = block;
  pool.nodesInBlocks += nodes;
  LinkNode* first = static_cast<LinkNode*>(block);
  pool.span.next = first;
  pool.span.end = first + nodes;
  return true;
}

void releaseAllLinkNodes(LinkPool& pool) {
  for (size_t i = 0; i < pool.blockCount; ++i) giveBackBlock(pool.blocks[i]);
  std::free(pool.blocks);
  const size_t limit = pool.limit;
  pool = LinkPool{};
  pool.limit = limit;
}

LinkPoolMark markLinkPool(const LinkPool& pool) {
  LinkPoolMark mark;
  mark.blockCount = pool.blockCount;
  mark.nodesInBlocks = pool.nodesInBlocks;
  mark.span = pool.span;
  return mark;
}

LinkPoolMark markLinkPoolAfresh(LinkPool& pool) {
  LinkPoolMark mark = markLinkPool(pool);
  // The rest of the current block stays unused until the mark is undone; it
  // does not count against the cap meanwhile.
  mark.setAside = size_t(pool.span.end - pool.span.next);
  pool.nodesInBlocks -= mark.setAside;
  pool.span = LinkPoolSpan{nullptr, nullptr};
  return mark;
}

void releaseLinkNodesSince(LinkPool& pool, const LinkPoolMark& mark) {
  if (mark.blockCount == 0) {
    releaseAllLinkNodes(pool);
    return;
  }
  for (size_t i = mark.blockCount; i < pool.blockCount; ++i) giveBackBlock(pool.blocks[i]);
  pool.blockCount = mark.blockCount;
  pool.nodesInBlocks = mark.nodesInBlocks;
  pool.span = mark.span;
}

void releaseLinkNodesBefore(LinkPool& pool, const LinkPoolMark& mark) {
  // The blocks before the mark hold nothing handed out since: it started a
  // new block.
  for (size_t i = 0; i < mark.blockCount; ++i) giveBackBlock(pool.blocks[i]);
  pool.blockCount -= mark.blockCount;
  std::memmove(pool.blocks, pool.blocks + mark.blockCount, pool.blockCount * sizeof(void*));
  pool.nodesInBlocks -= mark.nodesInBlocks - mark.setAside;
}

void setLinkNodeLimit(LinkPool& pool, size_t nodes) { pool.limit = nodes; }
