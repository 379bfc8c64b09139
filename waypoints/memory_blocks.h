// Large blocks of memory for the link pool, obtained from the system in the
// way that makes touching them cheapest.
#pragma once

#include <cstddef>

constexpr size_t kMemoryBlockSize = size_t(2) << 20;  // 2 MiB

// A block of kMemoryBlockSize bytes, or null. With hugePages the system is
// asked to back it with huge pages: much cheaper to fill, but the whole block
// is cleared at its first touch, which a store of a few links never repays.
void* allocateMemoryBlock(bool hugePages);
void freeMemoryBlock(void* block);
