// Reading a folder on Windows: FindFirstFileA, names in the ANSI code page
// as fopen takes them.
#include "folder_files.h"

#include <windows.h>

namespace {

bool isPlain(DWORD attributes) {
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

bool readPlainFileNames(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  names->clear();
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;  // a folder without entries
    *error = "cannot read the folder (error " + std::to_string(code) + ")";
    return false;
  }
  do {
    // A name that the ANSI code page cannot spell comes back with '?' in it
    // and could not be opened by that name: leave it out.
    const std::string name = entry.cFileName;
    if (isPlain(entry.dwFileAttributes) && name.find('?') == std::string::npos) names->push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}

bool isPlainFileName(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && isPlain(attributes);
}
