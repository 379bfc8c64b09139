// Text as the Windows API takes it: UTF-16, from and to the 8-bit text the
// programs hold. navmeld and wptview hold names in the ANSI code page, the
// bytes a user types and that meldpanel hands to navmeld; meldpanel holds
// its own text in UTF-8. Either meets Windows only as UTF-16, through the
// wide functions.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned kAnsiCodePage = 0;      // CP_ACP
constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8

std::wstring toUtf16(const std::string& text, unsigned codePage);

// The text in the code page. With `exact` given (the ANSI code page only),
// no "best fit" letter stands in for one the code page lacks, and *exact
// says whether every letter had its own.
std::string fromUtf16(const wchar_t* text, size_t length, unsigned codePage, bool* exact = nullptr);
inline std::string fromUtf16(const std::wstring& text, unsigned codePage, bool* exact = nullptr) {
  return fromUtf16(text.data(), text.size(), codePage, exact);
}

// navmeld's and wptview's names.
inline std::wstring widePath(const std::string& name) { return toUtf16(name, kAnsiCodePage); }
inline std::string narrowPath(const std::wstring& name) { return fromUtf16(name, kAnsiCodePage); }

// The system's text of an error code, in the code page, without the line
// end and full stop behind it.
std::string systemErrorText(unsigned long code, unsigned codePage);
