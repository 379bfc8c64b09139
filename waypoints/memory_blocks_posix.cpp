#include "memory_blocks.h"

#include <sys/mman.h>

#include <cstdlib>

void* allocateMemoryBlock() {
  // Aligned to its size, so that the system can back it with one huge page
  // instead of faulting in 512 small ones.
  void* block = std::aligned_alloc(kMemoryBlockSize, kMemoryBlockSize);
#ifdef MADV_HUGEPAGE
  if (block) madvise(block, kMemoryBlockSize, MADV_HUGEPAGE);
#endif
  return block;
}

void freeMemoryBlock(void* block) { std::free(block); }
