// The end of console text on Windows: navmeld prints in the ANSI code page,
// whose double-byte characters (in East Asian code pages) must not be cut.
#include <windows.h>

#include "meldpanel_core.h"

size_t incompleteCharacterTail(const std::string& text) {
  // Walk the characters from the start; a lead byte last of all waits for
  // its second byte.
  size_t i = 0;
  while (i < text.size()) {
    if (!IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
      ++i;
    } else if (i + 1 == text.size()) {
      return 1;
    } else {
      i += 2;
    }
  }
  return 0;
}
