// File names as the Windows API takes them. The programs hold names as bytes
// in the system's ANSI code page, the bytes that a user types and that
// meldpanel hands to navmeld; they meet Windows only as UTF-16, through the
// wide functions.
#pragma once

#include <string>

std::wstring widePath(const std::string& name);
std::string narrowPath(const std::wstring& name);
