#include "picture_viewer.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "process_setup.h"

extern char** environ;

namespace {

const char kFolderPrefix[] = "show-";
constexpr time_t kKeptFor = 24 * 60 * 60;

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path (the
// base directory rules ignore a relative one), else ~/.cache.
bool cacheFolder(std::string* folder, std::string* error) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') {
    *folder = cache;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') {
    *error = "neither XDG_CACHE_HOME nor HOME names a folder";
    return false;
  }
  *folder = std::string(home) + "/.cache";
  return true;
}

// Makes `path` and the folders above it that are missing, for the user alone.
bool makeFolders(const std::string& path, std::string* error) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = path + " is not a folder";
    return false;
  }
  return true;
}

// Removes each folder show-* of `parent` (not a link to one) that has not
// changed for a day, with the files in it. One that holds a folder stays.
void removeOldFolders(const std::string& parent) {
  DIR* listing = opendir(parent.c_str());
  if (!listing) return;
  const int at = dirfd(listing);
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0) continue;
    struct stat st;
    if (fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        now - st.st_mtime < kKeptFor)
      continue;
    const int folder = openat(at, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* files = folder >= 0 ? fdopendir(folder) : nullptr;
    if (!files) {
      if (folder >= 0) close(folder);
      continue;
    }
    while (const dirent* file = readdir(files))
      if (std::strcmp(file->d_name, ".") != 0 && std::strcmp(file->d_name, "..") != 0)
        unlinkat(folder, file->d_name, 0);
    closedir(files);
    unlinkat(at, entry->d_name, AT_REMOVEDIR);
  }
  closedir(listing);
}

}  // namespace

bool enterNewPictureFolder(std::string* folder, std::string* error) {
  std::string cache;
  if (!cacheFolder(&cache, error)) return false;
  const std::string parent = cache + "/wptview";
  if (!makeFolders(parent, error)) return false;
  removeOldFolders(parent);
  std::string name = parent + "/" + kFolderPrefix + "XXXXXX";
  if (!mkdtemp(&name[0])) {
    *error = "cannot make a folder in " + parent + ": " + std::strerror(errno);
    return false;
  }
  if (chdir(name.c_str()) != 0) {
    *error = "cannot enter " + name + ": " + std::strerror(errno);
    return false;
  }
  *folder = name;
  return true;
}

bool openWithViewer(const std::string& name, std::string* error) {
  char* here = getcwd(nullptr, 0);
  if (!here) {
    *error = std::string("the working folder is unknown: ") + std::strerror(errno);
    return false;
  }
  std::string path = std::string(here) + "/" + name;
  std::free(here);
  // The viewer gets the signals as the user's programs have them: not
  // ignored as wptview ignores some (kIgnoredSignals), none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : kIgnoredSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char program[] = "xdg-open";
  char* arguments[] = {program, &path[0], nullptr};
  pid_t pid;
  const int started = posix_spawnp(&pid, program, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    *error = started == ENOENT ? "xdg-open was not found (the package xdg-utils has it)"
                               : std::string("xdg-open could not be started: ") + std::strerror(started);
    return false;
  }
  // xdg-open returns once the desktop's viewer has the file (where it runs
  // the viewer itself, once the viewer is closed).
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *error = std::string("xdg-open was lost: ") + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = WIFEXITED(status) ? "xdg-open failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                             : "xdg-open was ended by signal " + std::to_string(WTERMSIG(status));
  return false;
}
