// What both platforms share of reading files.
#include "input_file.h"

FILE* openRegularFile(const char* path, int64_t* size, std::string* error) {
  FileStamp stamp;
  FILE* file = openRegularFile(path, &stamp, error);
  // On failure *size keeps the value the caller gave it.
  if (file) *size = stamp.size;
  return file;
}

bool isSameFile(const std::string& a, const std::string& b) {
  FileStamp first, second;
  FILE* x = openRegularFile(a.c_str(), &first);
  if (!x) return false;
  std::fclose(x);
  FILE* y = openRegularFile(b.c_str(), &second);
  if (!y) return false;
  std::fclose(y);
  return isSameFileIdentity(first, second);
}

// Sizes and times are left out, unlike in operator==, so a file written to between its two stamps
// still counts as the same.
bool isSameFileIdentity(const FileStamp& a, const FileStamp& b) { return a.device == b.device && a.file == b.file; }
