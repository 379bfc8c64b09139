/*
 * Takes the link pool's blocks from the C heap, uncleared, and returns them there.
 */
#include "memory_blocks.h"

#include <cstdlib>

void* allocateMemoryBlock() { return std::malloc(kMemoryBlockSize); }

void freeMemoryBlock(void* block) { std::free(block); }
