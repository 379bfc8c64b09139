// Opening a file for reading only when it is a regular file. A FIFO, socket
// or device given by name is refused without blocking on it, and the size is
// known in 64 bits on every platform. A file read once as one version of it
// is kept from writers while it is read, or their writing is noticed, as far
// as the system allows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The file's identity, size and times of change.
struct FileStamp {
  uint64_t device = 0, file = 0;
  int64_t size = 0;
  int64_t modified = 0, changed = 0;  // nanoseconds, or the system's own unit
  bool leased = false;                // read under a lease (openForOneReading)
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

// Opens `path` as openRegularFile does, for a reading that must see one
// version of the file. On Linux the file is read under a read lease where
// one can be had (the file's owner, or a process with CAP_LEASE, on a file
// system with leases): the system grants one only while no process has the
// file open for writing or mapped writable, and breaks it when one opens it
// so; the handler of SIGIO, set at the first lease, then gives the lease up
// at once, so that the writer does not wait. On Windows the file is opened
// without sharing write access, so that nobody opens it for writing while
// it is read. Where the file is open for writing now (or mapped writable),
// *beingWritten is set and null returned; where it cannot be opened for
// another reason, that reason is in *error when error is given.
FILE* openForOneReading(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error = nullptr);

// After the reading of a file opened by openForOneReading: true when nothing
// was seen to write to it meanwhile. Its lease, where it had one, was not
// broken, and its identity, size and times are those it had when opened;
// without a lease that is all there is to tell by, and a write through a
// mapping made before the open moves none of them.
bool unchangedSinceOpened(FILE* file, const FileStamp& stamp);

// The reading of one version of a file, as a loader does it: opened by
// openForOneReading, read, and checked by unchangedSinceOpened. Behind an
// interface, so that a test can stand between the loader and the system
// (read where no lease can be had, or do what another program does in the
// middle of the read) and the programs carry no switch for it.
// SystemFileReading is the system itself, which a test's reading derives
// from to change one step.
class FileReading {
 public:
  virtual FILE* open(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) = 0;
  // As fread: the number of bytes read into `into`, at most n.
  virtual size_t read(void* into, size_t n, FILE* file) = 0;
  virtual bool unchanged(FILE* file, const FileStamp& stamp) = 0;

 protected:
  ~FileReading() = default;
};

class SystemFileReading : public FileReading {
 public:
  FILE* open(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) override;
  size_t read(void* into, size_t n, FILE* file) override;
  bool unchanged(FILE* file, const FileStamp& stamp) override;
};

// The one reading of the system that the programs use.
FileReading& systemFileReading();

// Moves to `offset` from the start of the file; 64-bit on every platform.
bool seekFile(FILE* file, int64_t offset);

// True when the two stamps are of one and the same file: the same device
// (on Windows, volume) and the same file number on it. Two names of one
// file, by a link or another spelling, have one identity; a copy has its
// own, and so has a file of the same number on another device.
bool isSameFileIdentity(const FileStamp& a, const FileStamp& b);

// A name as the system takes it: the bytes on POSIX systems, UTF-16 on
// Windows.
#ifdef _WIN32
using SystemChar = wchar_t;
#else
using SystemChar = char;
#endif

// Sets *stamp from what stands at `path` (links followed) without opening
// it for reading, so a folder has one too; false when nothing stands there
// or it cannot be looked at.
bool stampPath(const SystemChar* path, FileStamp* stamp);

// True when both names lead to one and the same regular file
// (isSameFileIdentity), each opened as openRegularFile opens it. False when
// either is no regular file (a folder, a FIFO, nothing). For a folder or
// anything else that stands at a name, see meldpanel's isSameFileOrFolder.
bool isSameRegularFile(const std::string& a, const std::string& b);
