#include "wide_path.h"

#include <windows.h>

namespace {

unsigned g_nameCodePage = kAnsiCodePage;

}  // namespace

unsigned nameCodePage() { return g_nameCodePage; }

void setNameCodePage(unsigned codePage) { g_nameCodePage = codePage; }

std::wstring toUtf16(const std::string& text, unsigned codePage) {
  // The converters treat a length of 0 as an error, so empty text returns before them.
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], length);
  return wide;
}

std::string fromUtf16(const wchar_t* text, size_t length, unsigned codePage, bool* exact) {
  if (exact) *exact = true;
  if (length == 0) return std::string();
  // UTF-8 spells every letter, but not half of a surrogate pair: it fails
  // on one with WC_ERR_INVALID_CHARS, and the text is made again with U+FFFD
  // in its place, for messages. The used-default answer is for the ANSI
  // code page alone.
  const bool utf8 = codePage == kUtf8CodePage;
  const DWORD flags = !exact ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = exact && !utf8 ? &usedDefault : nullptr;
  int n = WideCharToMultiByte(codePage, flags, text, int(length), nullptr, 0, nullptr, usedDefaultOut);
  if (exact) *exact = n > 0 && !usedDefault;
  if (n <= 0 && utf8 && exact) return fromUtf16(text, length, codePage);
  std::string bytes(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(codePage, flags, text, int(length), &bytes[0], n, nullptr, usedDefaultOut);
  return bytes;
}

std::string systemErrorText(unsigned long code, unsigned codePage) {
  wchar_t text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0, text,
                           sizeof text / sizeof text[0], nullptr);
  while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L'.' || text[n - 1] == L' ')) --n;
  // A code without a system text still gives a message: 123456 becomes "error 123456".
  return n > 0 ? fromUtf16(text, n, codePage) : "error " + std::to_string(code);
}
