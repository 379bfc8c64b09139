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
  bytes->clear();
  if (wide.empty()) return true;
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                    &usedDefault);
  if (n <= 0 || usedDefault) return false;
  bytes->resize(size_t(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), &(*bytes)[0], n, nullptr,
                      &usedDefault);
  // Only an exact form: back from the code page, it is the same name.
  return !usedDefault && fromCodePage(*bytes) == text;
}

std::string fromCodePage(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), &wide[0], n);
  return fromWide(wide);
}

size_t incompleteCharacterTail(const std::string& bytes) {
  // Walk the characters from the start; a lead byte last of all waits for
  // its second byte.
  size_t i = 0;
  while (i < bytes.size()) {
    if (!IsDBCSLeadByte(static_cast<BYTE>(bytes[i]))) {
      ++i;
    } else if (i + 1 == bytes.size()) {
      return 1;
    } else {
      i += 2;
    }
  }
  return 0;
}
