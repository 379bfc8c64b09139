// A stand-in for the program that Windows opens pictures with, for the tests
// of `wptview --show` under Wine: `viewer_stub.exe LOG FILE` writes FILE's
// name into LOG, in UTF-8, as the shell handed it over, and whether FILE
// could be opened; LOG appears whole.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 3) return 2;
  const wchar_t* picture = arguments[2];
  const int length = WideCharToMultiByte(CP_UTF8, 0, picture, -1, nullptr, 0, nullptr, nullptr);
  std::string name(size_t(length > 0 ? length - 1 : 0), '\0');
  if (length > 1) WideCharToMultiByte(CP_UTF8, 0, picture, -1, &name[0], length, nullptr, nullptr);
  HANDLE file = CreateFileW(picture, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool readable = file != INVALID_HANDLE_VALUE;
  if (readable) CloseHandle(file);
  // Written beside LOG, then put in its place: the test reads it once it is there.
  const std::wstring written = std::wstring(arguments[1]) + L".new";
  FILE* log = _wfopen(written.c_str(), L"wb");
  if (!log) return 1;
  std::fprintf(log, "%s\n%s\n", name.c_str(), readable ? "readable" : "not readable");
  if (std::fclose(log) != 0) return 1;
  return MoveFileExW(written.c_str(), arguments[1], MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
