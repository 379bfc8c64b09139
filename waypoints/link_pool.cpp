#include "link_pool.h"

#include <cstdlib>

#include "waypoint_store.h"

namespace {

// 64 Ki nodes, 1 MiB on 64-bit machines.
constexpr size_t kNodesPerBlock = 65536;

LinkNode** g_blocks = nullptr;  // malloc'd list of malloc'd blocks
size_t g_blockCount = 0;
size_t g_blockCapacity = 0;
size_t g_usedInLastBlock = 0;
size_t g_handedOut = 0;
size_t g_limit = 0;

bool growByOneBlock() {
  if (g_blockCount == g_blockCapacity) {
    size_t capacity = g_blockCapacity ? g_blockCapacity * 2 : 64;
    void* list = std::realloc(g_blocks, capacity * sizeof(LinkNode*));
    if (!list) return false;
    g_blocks = static_cast<LinkNode**>(list);
    g_blockCapacity = capacity;
  }
  void* block = std::malloc(kNodesPerBlock * sizeof(LinkNode));
  if (!block) return false;
  g_blocks[g_blockCount++] = static_cast<LinkNode*>(block);
  g_usedInLastBlock = 0;
  return true;
}

}  // namespace

LinkNode* allocateLinkNode() {
  if (g_limit != 0 && g_handedOut >= g_limit) return nullptr;
  if ((g_blockCount == 0 || g_usedInLastBlock == kNodesPerBlock) && !growByOneBlock())
    return nullptr;
  LinkNode* node = g_blocks[g_blockCount - 1] + g_usedInLastBlock++;
  ++g_handedOut;
  node->entries[0] = node->entries[1] = node->entries[2] = node->entries[3] = -1;
  node->next = nullptr;
  return node;
}

void releaseAllLinkNodes() {
  for (size_t i = 0; i < g_blockCount; ++i) std::free(g_blocks[i]);
  std::free(g_blocks);
  g_blocks = nullptr;
  g_blockCount = g_blockCapacity = g_usedInLastBlock = g_handedOut = 0;
}

void setLinkNodeLimit(size_t nodes) { g_limit = nodes; }
