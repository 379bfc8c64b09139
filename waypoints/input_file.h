// Opening a file for reading only when it is a regular file. A FIFO, socket
// or device given by name is refused without blocking on it, and the size is
// known in 64 bits on every platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Opens `path` for binary reading when it names a regular file (following
// symbolic links), and sets *size to its size in bytes. Null when it cannot
// be opened or is anything else, with the reason in *error when error is
// given. Opening never blocks, whatever the name stands for.
FILE* openRegularFile(const char* path, int64_t* size, std::string* error = nullptr);

// Moves to `offset` from the start of the file; 64-bit on every platform.
bool seekFile(FILE* file, int64_t offset);
