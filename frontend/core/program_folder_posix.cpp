/*
 * Reads the running program's path from /proc/self/exe to get its folder, and tests program files
 * with stat.
 */
#include "program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "folder_files.h"

const char kExecutableSuffix[] = "";
const char kFolderSeparator[] = "/";

std::string executableFolder() {
  std::string path(4096, '\0');
  // A result that fills the buffer may be cut short: 4096 bytes read means another try with 8192.
  ssize_t n;
  while ((n = readlink("/proc/self/exe", &path[0], path.size())) == ssize_t(path.size())) path.resize(path.size() * 2);
  if (n <= 0) return ".";
  path.resize(size_t(n));
  std::string folder, name;
  splitFilePath(path, &folder, &name);
  return folder;
}

bool isProgramFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}
