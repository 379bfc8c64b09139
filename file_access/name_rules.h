// The rules of names that navmeld, wptview and meldpanel share: how long a
// name may be, what ends a name on navmeld's standard input, letters told
// apart without regard to case (ASCII letters only, as extensions and
// Windows' device names are), the names Windows takes for devices, the
// name of navmeld's result, and the mark that stands for the letters left
// out of a name shown shortened.
#pragma once

#include <cstddef>
#include <string>

// The longest name navmeld reads or opens. A longer word on standard input
// is cut there and nothing more is read, so an endless stream cannot make a
// name grow; a longer path is refused, as no system opens one.
constexpr size_t kMaxNameLength = 4096;

// What stands in a shortened name (or line) for the letters left out: "…",
// U+2026 in UTF-8, in every window, list and picture.
constexpr char kEllipsis[] = "\xE2\x80\xA6";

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

// Whether the part of `name` before its first dot, blanks at its end left
// out, is one that Windows takes for a device wherever it stands in a path:
// CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 (also with a superscript
// one, two or three, in Windows-1252 or UTF-8), CONIN$ and CONOUT$, in any
// case. Opening such a name opens the device, not a file.
bool namesWindowsDevice(const std::string& name);

// The result's file name, without extension, for a map name: the map name
// followed by "combined", with every character that could lead out of the
// working directory or is not allowed in a file name replaced by '_', and
// with '_' in front when it would name a Windows device: the same name on
// every system, so that a folder copied from one to another keeps working.
std::string resultName(const char* mapname);
