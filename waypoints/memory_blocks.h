// Large blocks of memory for the link pool beyond its first, obtained from
// the system in the way that makes touching them cheapest.
#pragma once

#include <cstddef>

constexpr size_t kMemoryBlockSize = size_t(2) << 20;  // 2 MiB

// A block of kMemoryBlockSize bytes, or null. Where the system offers it, the
// block is backed by huge pages: much cheaper to fill, as the whole block is
// cleared at its first touch at once instead of page by page.
void* allocateMemoryBlock();
void freeMemoryBlock(void* block);
