#include "picture_viewer.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "system_error.h"
#include "wide_path.h"

namespace {

const wchar_t kFolderPrefix[] = L"show-";
constexpr unsigned long long kKeptFor = 24ull * 60 * 60 * 10000000;  // a day in the FILETIME's 100 ns

unsigned long long ticksOf(const FILETIME& time) {
  return (unsigned long long)(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Removes each folder show-* of `parent` (not a junction or link) that has
// not changed for a day, with the files in it. One that holds a folder stays.
void removeOldFolders(const std::wstring& parent) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((parent + L"\\" + kFolderPrefix + L"*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD kind = entry.dwFileAttributes;
    if (!(kind & FILE_ATTRIBUTE_DIRECTORY) || (kind & FILE_ATTRIBUTE_REPARSE_POINT) ||
        ticksOf(now) - ticksOf(entry.ftLastWriteTime) < kKeptFor)
      continue;
    const std::wstring folder = parent + L"\\" + entry.cFileName;
    WIN32_FIND_DATAW file;
    HANDLE files = FindFirstFileW((folder + L"\\*").c_str(), &file);
    if (files != INVALID_HANDLE_VALUE) {
      do {
        if (!(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + file.cFileName).c_str());
      } while (FindNextFileW(files, &file));
      FindClose(files);
    }
    RemoveDirectoryW(folder.c_str());
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

}  // namespace

bool enterNewPictureFolder(std::string* folder, std::string* error) {
  wchar_t cache[32768];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", cache, sizeof cache / sizeof cache[0]);
  if (length == 0 || length >= sizeof cache / sizeof cache[0]) {
    *error = "LOCALAPPDATA does not name a folder";
    return false;
  }
  const std::wstring parent = std::wstring(cache, length) + L"\\wptview";
  if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot make the folder " + narrowPath(parent) + ": " + systemErrorText(GetLastError(), kAnsiCodePage);
    return false;
  }
  removeOldFolders(parent);
  std::wstring name;
  for (unsigned attempt = 0;; ++attempt) {
    name = parent + L"\\" + kFolderPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64() + attempt);
    if (CreateDirectoryW(name.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 100) {
      *error = "cannot make a folder in " + narrowPath(parent) + ": " + systemErrorText(GetLastError(), kAnsiCodePage);
      return false;
    }
  }
  if (!SetCurrentDirectoryW(name.c_str())) {
    *error = "cannot enter " + narrowPath(name) + ": " + systemErrorText(GetLastError(), kAnsiCodePage);
    return false;
  }
  *folder = narrowPath(name);
  return true;
}

bool openWithViewer(const std::string& name, std::string* error) {
  wchar_t here[32768];
  const DWORD length = GetCurrentDirectoryW(sizeof here / sizeof here[0], here);
  if (length == 0 || length >= sizeof here / sizeof here[0]) {
    *error = "the working folder is unknown: " + systemErrorText(GetLastError(), kAnsiCodePage);
    return false;
  }
  const std::wstring path = std::wstring(here, length) + L"\\" + widePath(name);
  // The shell runs the handlers of some file types in COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  // Done before this returns: wptview ends right after. No dialog of the
  // shell's: wptview says what failed, as a console program does.
  open.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  open.lpVerb = L"open";
  open.lpFile = path.c_str();
  open.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&open) != 0;
  if (!opened) {
    *error = systemErrorText(GetLastError(), kAnsiCodePage);
    // Some of the system's texts name the file as "%1".
    const size_t at = error->find("%1");
    if (at != std::string::npos) error->replace(at, 2, name);
  }
  CoUninitialize();
  return opened;
}
