// The rules of names that navmeld, wptview and meldpanel share: how long a
// name may be, what ends a name on navmeld's standard input, and letters
// told apart without regard to case (ASCII letters only, as extensions and
// Windows' device names are).
#pragma once

#include <cstddef>
#include <string>

// The longest name navmeld reads or opens. A longer word on standard input
// is cut there and nothing more is read, so an endless stream cannot make a
// name grow; a longer path is refused, as no system opens one.
constexpr size_t kMaxNameLength = 4096;

// The white space that ends a name on navmeld's standard input (isspace in
// the C locale): a file name that holds one cannot reach navmeld whole.
inline bool isNameSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when `name` ends with `suffix`, given in lower case, the letters of
// `name` taken without regard to case: ".wpt", ".WPT" and ".Wpt" alike.
inline bool endsWithIgnoringCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (lowerAscii(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
  return true;
}
