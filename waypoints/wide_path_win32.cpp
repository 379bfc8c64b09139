/*
 * Each conversion calls Windows twice, first to measure, then to fill a string of that size; a
 * measured length of 0 gives an empty string.
 */
#include "wide_path.h"

#include <windows.h>

std::wstring widePath(const std::string& name) {
  int length = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), &wide[0], length);
  return wide;
}

std::string narrowPath(const std::wstring& name) {
  // Characters the code page lacks are replaced without notice, so a name may not convert back
  // unchanged.
  int length = WideCharToMultiByte(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, name.data(), int(name.size()), &narrow[0], length, nullptr, nullptr);
  return narrow;
}
