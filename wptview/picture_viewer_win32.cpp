#include "picture_viewer.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "key_wait.h"
#include "system_error.h"
#include "wide_path.h"

namespace {

const wchar_t kFolderPrefix[] = L"show-";
constexpr unsigned long long kKeptFor = 24ull * 60 * 60 * 10000000;  // a day in the FILETIME's 100 ns

unsigned long long ticksOf(const FILETIME& time) {
  return (unsigned long long)(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

const std::wstring& mark() {
  static const std::wstring name = toUtf16(kFolderMark, kUtf8CodePage);
  return name;
}

// The names wptview gives its folders: "show-", the process's number, "-"
// and a count.
bool isPictureFolderName(const std::wstring& name) {
  const size_t prefix = sizeof kFolderPrefix / sizeof kFolderPrefix[0] - 1;
  if (name.compare(0, prefix, kFolderPrefix) != 0) return false;
  const size_t dash = name.find(L'-', prefix);
  auto digits = [&](size_t from, size_t to) {
    return to > from && name.find_first_not_of(L"0123456789", from) >= to;
  };
  return dash != std::wstring::npos && digits(prefix, dash) && digits(dash + 1, name.size());
}

// A handle on the folder `path` itself, never on what a junction or a link
// there leads to, which keeps it from being renamed or removed while it is
// held. INVALID_HANDLE_VALUE when it is a reparse point or no folder.
HANDLE holdFolder(const std::wstring& path, FILETIME* changed = nullptr) {
  HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return folder;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
  }
  if (changed) *changed = info.ftLastWriteTime;
  return folder;
}

// A bare name of a file in the folder, other than the mark.
bool isPictureName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name != mark() &&
         name.find_first_of(L"\\/:") == std::wstring::npos;
}

// The picture that the mark in `folder` names; false when it has no mark,
// or one that wptview did not write.
bool readMark(const std::wstring& folder, std::wstring* picture) {
  HANDLE file = CreateFileW((folder + L"\\" + mark()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  char bytes[1200];
  DWORD n = 0;
  const bool read = GetFileInformationByHandle(file, &info) &&
                    !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                    ReadFile(file, bytes, sizeof bytes, &n, nullptr);
  CloseHandle(file);
  if (!read || n < 2 || n == sizeof bytes || bytes[n - 1] != '\n') return false;
  *picture = toUtf16(std::string(bytes, n - 1), kUtf8CodePage);
  return isPictureName(*picture);
}

// Whether `folder` holds the mark and the picture it names, or the mark
// alone, and nothing else.
bool holdsOnly(const std::wstring& folder, const std::wstring& picture) {
  WIN32_FIND_DATAW file;
  HANDLE files = FindFirstFileW((folder + L"\\*").c_str(), &file);
  if (files == INVALID_HANDLE_VALUE) return false;
  bool only = true;
  do {
    const std::wstring name = file.cFileName;
    if (name != L"." && name != L".." && name != mark() && name != picture) only = false;
  } while (FindNextFileW(files, &file));
  FindClose(files);
  return only;
}

// Removes the folder `name` of `parent` when wptview made it (its name and
// its mark say so) and it has not changed for a day: its picture, its mark,
// then the folder. One that holds anything else stays whole, and so does one
// whose picture stays (a folder of that name), with its mark; a junction or
// a link of that name is not followed.
void removeOldFolder(const std::wstring& parent, const std::wstring& name, const FILETIME& now) {
  if (!isPictureFolderName(name)) return;
  const std::wstring path = parent + L"\\" + name;
  FILETIME changed;
  HANDLE folder = holdFolder(path, &changed);
  if (folder == INVALID_HANDLE_VALUE) return;
  std::wstring picture;
  const bool remove = ticksOf(now) - ticksOf(changed) >= kKeptFor && readMark(path, &picture) &&
                      holdsOnly(path, picture);
  const bool pictureGone = remove && (DeleteFileW((path + L"\\" + picture).c_str()) ||
                                      GetLastError() == ERROR_FILE_NOT_FOUND);
  const bool unmarked = pictureGone && DeleteFileW((path + L"\\" + mark()).c_str());
  CloseHandle(folder);
  if (unmarked) RemoveDirectoryW(path.c_str());
}

void removeOldFolders(const std::wstring& parent) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((parent + L"\\" + kFolderPrefix + L"*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    removeOldFolder(parent, entry.cFileName, now);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

// Writes the mark of the new folder `folder`, naming the picture.
bool writeMark(const std::wstring& folder, const std::string& name) {
  HANDLE file = CreateFileW((folder + L"\\" + mark()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string line = fromUtf16(widePath(name), kUtf8CodePage) + "\n";
  DWORD written = 0;
  const bool whole = WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr) && written == line.size();
  const DWORD writeError = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  if (whole && closed) return true;
  const DWORD code = whole ? GetLastError() : writeError;
  DeleteFileW((folder + L"\\" + mark()).c_str());
  SetLastError(code);
  return false;
}

}  // namespace

bool enterNewPictureFolder(const std::string& picture, std::string* folder, std::string* error) {
  wchar_t cache[32768];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", cache, sizeof cache / sizeof cache[0]);
  if (length == 0 || length >= sizeof cache / sizeof cache[0]) {
    *error = "LOCALAPPDATA does not name a folder";
    return false;
  }
  const std::wstring parent = std::wstring(cache, length) + L"\\wptview";
  if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot make the folder " + narrowPath(parent) + ": " + systemErrorText(GetLastError(), nameCodePage());
    return false;
  }
  // Old pictures are removed only in a folder of wptview's own; a junction
  // there, which the user may have set, is followed only to make the
  // picture. The handle keeps the folder from being swapped meanwhile.
  HANDLE own = holdFolder(parent);
  if (own != INVALID_HANDLE_VALUE) removeOldFolders(parent);
  std::wstring name;
  bool made = false;
  DWORD failure = 0;
  for (unsigned attempt = 0; !made; ++attempt) {
    name = parent + L"\\" + kFolderPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64() + attempt);
    made = CreateDirectoryW(name.c_str(), nullptr) != 0;
    failure = GetLastError();
    if (!made && (failure != ERROR_ALREADY_EXISTS || attempt == 100)) break;
  }
  if (made && !writeMark(name, picture)) {
    failure = GetLastError();
    RemoveDirectoryW(name.c_str());
    made = false;
  }
  if (own != INVALID_HANDLE_VALUE) CloseHandle(own);
  if (!made) {
    *error = "cannot make a folder in " + narrowPath(parent) + ": " + systemErrorText(failure, nameCodePage());
    return false;
  }
  if (!SetCurrentDirectoryW(name.c_str())) {
    *error = "cannot enter " + narrowPath(name) + ": " + systemErrorText(GetLastError(), nameCodePage());
    return false;
  }
  *folder = narrowPath(name);
  return true;
}

void tellUser(const std::string& message) {
  if (aloneOnConsole())
    MessageBoxW(nullptr, widePath(message).c_str(), L"wptview", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

bool openWithViewer(const std::string& name, std::string* error) {
  wchar_t here[32768];
  const DWORD length = GetCurrentDirectoryW(sizeof here / sizeof here[0], here);
  if (length == 0 || length >= sizeof here / sizeof here[0]) {
    *error = "the working folder is unknown: " + systemErrorText(GetLastError(), nameCodePage());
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
    *error = systemErrorText(GetLastError(), nameCodePage());
    // Some of the system's texts name the file as "%1".
    const size_t at = error->find("%1");
    if (at != std::string::npos) error->replace(at, 2, name);
  }
  CoUninitialize();
  return opened;
}
