/*
 * Converts text between UTF-8 and UTF-16, measuring with one system call and filling with a
 * second; a failed measurement gives an empty string.
 */
#include "wide_text_win32.h"

#include <windows.h>

std::wstring toWide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The explicit length keeps a terminator out of n: the two bytes C3 A9 give 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], n);
  return wide;
}

std::string fromWide(const wchar_t* wide, size_t length) {
  // The system call treats a zero length as an error, so empty text returns first.
  if (length == 0) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, int(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string utf8(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, int(length), &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::string fromWide(const std::wstring& wide) { return fromWide(wide.data(), wide.size()); }
