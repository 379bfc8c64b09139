// Reading a folder on POSIX: readdir, and stat where the entry's type is a
// link or not given.
#include "folder_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool readPlainFileNames(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  names->clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    *error = std::strerror(errno);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    const unsigned char type = entry->d_type;
    if (type == DT_REG) {
      names->push_back(entry->d_name);
    } else if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat info;
      const std::string path = folder + "/" + entry->d_name;
      if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names->push_back(entry->d_name);
    }
  }
  closedir(dir);
  return true;
}

bool isPlainFileName(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
