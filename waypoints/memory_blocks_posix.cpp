#include "memory_blocks.h"

#include <sys/mman.h>

#include <cstdlib>

void* allocateMemoryBlock(bool hugePages) {
  // Aligned to its size, so that the system can back it with one huge page
  // instead of faulting in 512 small ones.
  void* block = std::aligned_alloc(kMemoryBlockSize, kMemoryBlockSize);
#ifdef MADV_HUGEPAGE
  // Small pages asked for too, where huge ones would be the default.
  if (block) madvise(block, kMemoryBlockSize, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
  return block;
}

void freeMemoryBlock(void* block) { std::free(block); }
