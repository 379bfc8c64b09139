// Text as the Windows API takes it: UTF-16, from and to the 8-bit text the
// programs hold. navmeld holds names in the ANSI code page, the bytes a user
// types and that meldpanel hands to navmeld; wptview holds them in UTF-8, so
// that it reads every name Windows has; meldpanel holds its own text in
// UTF-8. Each meets Windows only as UTF-16, through the wide functions.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned kAnsiCodePage = 0;      // CP_ACP
constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8

std::wstring toUtf16(const std::string& text, unsigned codePage);

// The text in the code page. With `exact` given, no "best fit" letter stands
// in for one the ANSI code page lacks, nor U+FFFD in UTF-8 for half of a
// surrogate pair, and *exact says whether every letter had its own.
std::string fromUtf16(const wchar_t* text, size_t length, unsigned codePage, bool* exact = nullptr);
inline std::string fromUtf16(const std::wstring& text, unsigned codePage, bool* exact = nullptr) {
  return fromUtf16(text.data(), text.size(), codePage, exact);
}

// The code page of the names that navmeld and wptview hold, as their
// program arguments (program_arguments.h) set it once at their start: the
// ANSI code page unless the program holds its names in UTF-8. Every name
// the files' functions open goes through it.
unsigned nameCodePage();
void setNameCodePage(unsigned codePage);

inline std::wstring widePath(const std::string& name) { return toUtf16(name, nameCodePage()); }
inline std::string narrowPath(const std::wstring& name) { return fromUtf16(name, nameCodePage()); }

// The system's text of an error code, in the code page, without the line
// end and full stop behind it.
std::string systemErrorText(unsigned long code, unsigned codePage);
