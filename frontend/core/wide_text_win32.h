// UTF-8, meldpanel's own text on Windows, to and from the UTF-16 of the
// system's wide (W) functions, through which meldpanel.exe names every file
// and folder and shows every text.
#pragma once

#include <string>

std::wstring toWide(const std::string& utf8);
std::string fromWide(const std::wstring& wide);
std::string fromWide(const wchar_t* wide, size_t length);
