// Large blocks of memory for the link pool, obtained from the system in the
// way that makes touching them cheapest.
#pragma once

#include <cstddef>

constexpr size_t kMemoryBlockSize = size_t(2) << 20;  // 2 MiB

// A block of kMemoryBlockSize bytes, or null.
void* allocateMemoryBlock();
void freeMemoryBlock(void* block);
