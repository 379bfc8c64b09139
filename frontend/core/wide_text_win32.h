// meldpanel's own text on Windows, UTF-8, to and from the UTF-16 of the
// system's wide (W) functions, through which meldpanel.exe names every file
// and folder and shows every text.
#pragma once

#include <string>

#include "wide_path.h"

inline std::wstring toWide(const std::string& utf8) { return toUtf16(utf8, kUtf8CodePage); }
inline std::string fromWide(const std::wstring& wide) { return fromUtf16(wide, kUtf8CodePage); }
inline std::string fromWide(const wchar_t* wide, size_t length) { return fromUtf16(wide, length, kUtf8CodePage); }
