// The code page on Windows: the ANSI code page, whose double-byte characters
// (in East Asian code pages) must not be cut.
#include "code_page.h"

#include <windows.h>

#include "wide_text_win32.h"

bool toCodePage(const std::string& text, std::string* bytes) {
  const std::wstring wide = toWide(text);
  // A name that does not come back from UTF-8 whole (a broken sequence)
  // has no form at all.
  if (fromWide(wide) != text) return false;
  bool exact = false;
  *bytes = fromUtf16(wide, kAnsiCodePage, &exact);
  // Only an exact form: back from the code page, it is the same name.
  return exact && fromCodePage(*bytes) == text;
}

// meldpanel's text comes from the wide functions, always whole UTF-8.
std::string shownText(const std::string& text) { return text; }

std::string fromCodePage(const std::string& bytes) { return fromWide(toUtf16(bytes, kAnsiCodePage)); }

size_t incompleteCharacterTail(const std::string& bytes) { return incompleteCharacterTailIn(bytes, CP_ACP); }

size_t incompleteCharacterTailIn(const std::string& bytes, unsigned codePage) {
  // Walk the characters from the start: a second byte can look like a lead
  // byte, or like a character of its own ('\\' in code page 932). A lead
  // byte last of all waits for its second byte.
  size_t i = 0;
  while (i < bytes.size()) {
    if (!IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i]))) {
      ++i;
    } else if (i + 1 == bytes.size()) {
      return 1;
    } else {
      i += 2;
    }
  }
  return 0;
}
