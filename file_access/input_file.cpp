// What both platforms share of reading files.
#include "input_file.h"

// On failure *size keeps the caller's old value.
FILE* openRegularFile(const char* path, int64_t* size, std::string* error) {
  FileStamp stamp;
  FILE* file = openRegularFile(path, &stamp, error);
  if (file) *size = stamp.size;
  return file;
}

bool isSameRegularFile(const std::string& a, const std::string& b) {
  FileStamp first, second;
  // Each file is closed before the next is opened; the stamps outlive the handles, so the
  // comparison needs neither open.
  FILE* x = openRegularFile(a.c_str(), &first);
  if (!x) return false;
  std::fclose(x);
  FILE* y = openRegularFile(b.c_str(), &second);
  if (!y) return false;
  std::fclose(y);
  return isSameFileIdentity(first, second);
}

// Unlike operator==, this ignores size and times: a file stamped at 10 bytes and again at 20 still
// matches itself.
bool isSameFileIdentity(const FileStamp& a, const FileStamp& b) { return a.device == b.device && a.file == b.file; }

FILE* SystemFileReading::open(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) {
  return openForOneReading(path, stamp, beingWritten, error);
}

// An item size of 1 makes fread's result a byte count.
size_t SystemFileReading::read(void* into, size_t n, FILE* file) { return std::fread(into, 1, n, file); }

bool SystemFileReading::unchanged(FILE* file, const FileStamp& stamp) { return unchangedSinceOpened(file, stamp); }

FileReading& systemFileReading() {
  // Built on the first call and shared by later callers; it holds no state of its own.
  static SystemFileReading reading;
  return reading;
}
