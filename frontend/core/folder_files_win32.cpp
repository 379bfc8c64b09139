// The working folder on Windows, in wide characters: FindFirstFileW,
// GetFileAttributesW, SetCurrentDirectoryW, so that folders and files named
// in any language are reached, whatever the ANSI code page.
#include "folder_files.h"

#include <windows.h>

#include "input_file.h"
#include "name_rules.h"
#include "system_error.h"
#include "wide_text_win32.h"

namespace {

// Does the folder work through wide-character Windows calls, converting names with toWide on the
// way in and fromWide on the way out. This test of the attributes serves both the listing and
// kindOfPath, so the two agree on what a plain file is. The working folder belongs to the process:
// enterFolder sets it, and workingFolder reads it back as the full path.
bool isPlain(DWORD attributes) {
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

bool readPlainFileNames(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  names->clear();
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(toWide(folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;  // a folder without entries
    *error = "cannot read the folder: " + systemErrorText(code, kUtf8CodePage);
    return false;
  }
  do {
    if (isPlain(entry.dwFileAttributes)) names->push_back(fromWide(entry.cFileName, wcslen(entry.cFileName)));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return true;
}

PathKind kindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  // Folders are told apart first, because isPlain is false for folders and devices alike.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  return isPlain(attributes) ? PathKind::PlainFile : PathKind::Other;
}

bool isPlainFileName(const std::string& name) { return kindOfPath(name) == PathKind::PlainFile; }

std::string workingFolder() {
  // With no buffer the call returns the size including the ending null, then the length without
  // it: 8 and 7 for "C:\maps". A second result not below the size means the path no longer fits,
  // and "." is given.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(n, L'\0');
  n = n > 0 ? GetCurrentDirectoryW(n, &path[0]) : 0;
  return n > 0 && n < path.size() ? fromWide(path.data(), n) : std::string(".");
}

bool opensADevice(const std::string& name) { return namesWindowsDevice(name); }

bool enterFolder(const std::string& folder, std::string* entered, std::string* error) {
  if (!SetCurrentDirectoryW(toWide(folder).c_str())) {
    *error = systemErrorText(GetLastError(), kUtf8CodePage);
    return false;
  }
  *entered = workingFolder();
  return true;
}

void splitFilePath(const std::string& path, std::string* folder, std::string* name) {
  // A colon also ends the folder part, so "C:x.wpt" splits into "C:" and "x.wpt", while
  // "maps\x.wpt" gives "maps".
  const size_t end = path.find_last_of("\\/:");
  if (end == std::string::npos) {
    folder->clear();
    *name = path;
    return;
  }
  // "C:\x.wpt" and "\x.wpt" keep the root; "C:x.wpt" the drive.
  const bool root = end == 0 || (path[end] != ':' && end == 2 && path[1] == ':');
  *folder = path.substr(0, path[end] == ':' || root ? end + 1 : end);
  *name = path.substr(end + 1);
}

bool isSameFileOrFolder(const std::string& a, const std::string& b) {
  FileStamp x, y;
  return stampPath(toWide(a).c_str(), &x) && stampPath(toWide(b).c_str(), &y) && isSameFileIdentity(x, y);
}

namespace {

// Opens `name` itself (a reparse point is not followed) for `access`, and
// tells whether it is the plain file of `identity`; INVALID_HANDLE_VALUE
// with the system's error when it cannot be opened.
HANDLE openIfFileOf(const std::string& name, DWORD access, const FileStamp& identity, bool* same, DWORD* code) {
  *same = false;
  HANDLE file = CreateFileW(toWide(name).c_str(), access | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *code = GetLastError();
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    *code = GetLastError();
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  FileStamp stamp;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  *same = !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
          isSameFileIdentity(stamp, identity);
  return file;
}

}  // namespace

bool isFileOfIdentity(const std::string& name, const FileStamp& identity) {
  bool same;
  DWORD code;
  HANDLE file = openIfFileOf(name, 0, identity, &same, &code);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return same;
}

Removal removeIfSameFile(const std::string& name, const FileStamp& identity, std::string* error) {
  // Opened, looked at and removed through one handle: no other file put at
  // the name meanwhile is touched, and a reparse point is opened itself.
  bool same;
  DWORD code = 0;
  HANDLE file = openIfFileOf(name, DELETE, identity, &same, &code);
  if (file == INVALID_HANDLE_VALUE) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Removal::kAnotherFile;
    *error = systemErrorText(code, kUtf8CodePage);
    return Removal::kFailed;
  }
  Removal removal = Removal::kAnotherFile;
  if (same) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
      removal = Removal::kRemoved;
    } else {
      *error = systemErrorText(GetLastError(), kUtf8CodePage);
      removal = Removal::kFailed;
    }
  }
  CloseHandle(file);
  return removal;
}
