// Console bytes to text on Windows: navmeld prints in the ANSI code page,
// whose double-byte characters (in East Asian code pages) must not be cut.
#include <windows.h>

#include "meldpanel_core.h"

std::string decodeConsoleBytes(std::string* pending, const char* bytes, size_t size) {
  std::string text;
  text.reserve(pending->size() + size);
  text += *pending;
  pending->clear();
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != '\r') text.push_back(bytes[i]);  // the console ends lines with "\r\n"
  // Walk the characters from the start; a lead byte last of all waits for
  // its second byte.
  size_t i = 0;
  while (i < text.size()) {
    if (IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
      if (i + 1 == text.size()) {
        *pending = text.substr(i);
        text.resize(i);
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return text;
}
