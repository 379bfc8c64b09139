// Matching and sorting of a folder's file names for meldpanel's list.
#include "folder_files.h"

#include <algorithm>

#include "name_rules.h"

namespace {

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
    const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
    if (x != y) return x < y;
  }
  // Names equal but for case (possible on Linux) keep one fixed order.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

bool matchesWildcard(const std::string& name, const std::string& pattern) {
  // Greedy with one point of return: the last '*' seen, and where in the
  // name it was tried; linear in practice, never exponential.
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool listMatchingFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>* names,
                       std::string* error) {
  std::vector<std::string> all;
  if (!readPlainFileNames(folder, &all, error)) return false;
  names->clear();
  for (std::string& name : all)
    if (matchesWildcard(name, pattern)) names->push_back(std::move(name));
  std::sort(names->begin(), names->end(), lessIgnoringCase);
  return true;
}
