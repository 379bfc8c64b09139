/*
 * Takes the running module's path to get its folder, and judges program files by their attributes.
 */
#include "program_folder.h"

#include <windows.h>

#include "folder_files.h"
#include "wide_text_win32.h"

const char kExecutableSuffix[] = ".exe";
const char kFolderSeparator[] = "\\";

std::string executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  // A path that does not fit is cut and returns the full buffer size, so 260 characters grow to
  // 520.
  DWORD n;
  while ((n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()))) == path.size()) path.resize(path.size() * 2);
  std::string folder, name;
  splitFilePath(fromWide(path.data(), n), &folder, &name);
  return folder;
}

bool isProgramFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}
