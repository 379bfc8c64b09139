// The working folder on POSIX: readdir, stat, chdir.
#include "folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "input_file.h"

// Looks at names through stat, which follows links, except in the removal path, where lstat judges
// a link as itself. Relative names resolve against the working folder, which enterFolder changes
// for the whole process. Removal checks the file's identity before and again after moving it
// aside, both times through isFileOfIdentity, and splitFilePath supplies the folder for the
// temporary name.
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
      // Some file systems report DT_UNKNOWN for their entries, and a link's own type says nothing
      // of its target, so stat decides both. A broken link fails stat and is left out.
      struct stat info;
      const std::string path = folder + "/" + entry->d_name;
      if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names->push_back(entry->d_name);
    }
  }
  closedir(dir);
  return true;
}

PathKind kindOfPath(const std::string& path) {
  struct stat info;
  // Any failure of stat counts as Missing, including a path whose folder may not be searched.
  if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  return S_ISREG(info.st_mode) ? PathKind::PlainFile : PathKind::Other;
}

bool isPlainFileName(const std::string& name) { return kindOfPath(name) == PathKind::PlainFile; }

std::string workingFolder() {
  std::string path(4096, '\0');
  // ERANGE means the buffer is too small, so it doubles (4096, 8192, ...) until the path fits.
  while (!getcwd(&path[0], path.size())) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  // Drops the zero bytes left after the path, which would otherwise count as part of the string.
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool opensADevice(const std::string&) { return false; }

bool enterFolder(const std::string& folder, std::string* entered, std::string* error) {
  if (chdir(folder.c_str()) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  *entered = workingFolder();
  return true;
}

void splitFilePath(const std::string& path, std::string* folder, std::string* name) {
  // "a/b.wpt" gives "a" and "b.wpt"; "/b.wpt" keeps the root as "/"; "a/" gives an empty name.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder->clear();
    *name = path;
    return;
  }
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

bool isSameFileOrFolder(const std::string& a, const std::string& b) {
  FileStamp x, y;
  return stampPath(a.c_str(), &x) && stampPath(b.c_str(), &y) && isSameFileIdentity(x, y);
}

bool isFileOfIdentity(const std::string& path, const FileStamp& identity) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  FileStamp stamp;
  stamp.device = uint64_t(info.st_dev);
  stamp.file = uint64_t(info.st_ino);
  return isSameFileIdentity(stamp, identity);
}

Removal removeIfSameFile(const std::string& name, const FileStamp& identity, std::string* error) {
  if (!isFileOfIdentity(name, identity)) return Removal::kAnotherFile;
  // unlink() takes a name, and another file can be put there between the
  // look and the removal; what is moved to a name of our own stays put.
  static std::atomic<unsigned> serial{0};
  std::string folder, last;
  splitFilePath(name, &folder, &last);
  // The temporary name stays in the file's own folder because a rename cannot cross file systems.
  // Process id and serial keep concurrent removals apart.
  const std::string aside = (folder.empty() ? std::string() : folder + "/") + ".meldpanel-" +
                            std::to_string(getpid()) + "-" + std::to_string(++serial) + ".removed";
  if (renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
    // The file vanished after the first look, so nothing of this identity is left at the name.
    if (errno == ENOENT) return Removal::kAnotherFile;
    if (errno != EINVAL && errno != ENOSYS) {
      *error = std::strerror(errno);
      return Removal::kFailed;
    }
    // A file system that cannot rename without replacing: the look just
    // taken has to do.
    if (unlink(name.c_str()) == 0) return Removal::kRemoved;
    *error = std::strerror(errno);
    return Removal::kFailed;
  }
  if (isFileOfIdentity(aside, identity)) {
    if (unlink(aside.c_str()) == 0) return Removal::kRemoved;
    *error = std::strerror(errno);
    // The reason is stored before this call, which may overwrite errno. If the name has been taken
    // meanwhile, the file stays aside and the message says where.
    if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
      *error += "; it is now " + aside;
    return Removal::kFailed;
  }
  // Another file came to the name in the meantime: it goes back.
  if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return Removal::kAnotherFile;
  *error = "another file came to the name and cannot be put back (" + std::string(std::strerror(errno)) +
           "); it is now " + aside;
  return Removal::kFailed;
}
