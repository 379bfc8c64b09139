// The helpers of test_support that are the same on every platform.
#include <cstdio>

#include "test_support.h"

std::string readFileBytes(const std::string& path, bool* ok) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (ok) *ok = f != nullptr;
  if (!f) return bytes;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}
