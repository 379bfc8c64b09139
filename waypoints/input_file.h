// Opening a file for reading only when it is a regular file. A FIFO, socket
// or device given by name is refused without blocking on it, and the size is
// known in 64 bits on every platform. What the system knows of the file when
// it is opened can be compared with what it knows later, to tell whether the
// file was changed while it was read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The file's identity, size and times of change.
struct FileStamp {
  uint64_t device = 0, file = 0;
  int64_t size = 0;
  int64_t modified = 0, changed = 0;  // nanoseconds, or the system's own unit
  bool operator==(const FileStamp& o) const {
    return device == o.device && file == o.file && size == o.size && modified == o.modified && changed == o.changed;
  }
};

// Opens `path` for binary reading when it names a regular file (following
// symbolic links), and sets *size to its size in bytes. Null when it cannot
// be opened or is anything else, with the reason in *error when error is
// given. Opening never blocks, whatever the name stands for.
FILE* openRegularFile(const char* path, int64_t* size, std::string* error = nullptr);

// The same, setting *stamp from the open file.
FILE* openRegularFile(const char* path, FileStamp* stamp, std::string* error = nullptr);

// The stamp of the open file as it is now; false when it cannot be had.
bool stampOpenFile(FILE* file, FileStamp* stamp);

// Moves to `offset` from the start of the file; 64-bit on every platform.
bool seekFile(FILE* file, int64_t offset);

// True when both names lead to one and the same regular file: the same
// device and file number, so a link or another spelling of the name counts
// and a copy does not. False when either is no regular file.
bool isSameFile(const std::string& a, const std::string& b);
