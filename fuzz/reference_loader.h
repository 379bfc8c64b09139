// A plain, slow reading of a waypoint file, applied to a snapshot of the
// store: what loading it must do, for the fuzzer to hold the loader to.
// It reads the bytes in one straight pass, with none of the loader's
// buffering, bulk appends or link nodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store_snapshot.h"

// Applies the load of `data` as a first or second file to *store, which
// holds the store as it was before. Returns whether the file loads; a file
// that is refused may still have replaced the description. A file of more
// than maxCount waypoints is refused: the loader's limit is 511, but a
// written merge holds up to 1022.
bool referenceLoad(const uint8_t* data, size_t size, bool second, StoreSnapshot* store, int32_t maxCount);
