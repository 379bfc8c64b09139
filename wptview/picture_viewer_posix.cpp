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

// The names wptview gives its folders: "show-" and six letters or digits.
const char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 6;

bool isPictureFolderName(const char* name) {
  if (std::strncmp(name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0) return false;
  const char* letters = name + sizeof kFolderPrefix - 1;
  return std::strlen(letters) == kRandomLetters && std::strspn(letters, kNameLetters) == kRandomLetters;
}

// A bare name of a file in the folder, other than the mark.
bool isPictureName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != kFolderMark &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// The picture that the mark of the open folder `folder` names; false when
// it has no mark, or one that wptview did not write.
bool readMark(int folder, std::string* picture) {
  const int mark = openat(folder, kFolderMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (mark < 0) return false;
  struct stat st;
  char bytes[300];
  const ssize_t n = fstat(mark, &st) == 0 && S_ISREG(st.st_mode) ? read(mark, bytes, sizeof bytes) : -1;
  close(mark);
  if (n < 2 || size_t(n) == sizeof bytes || bytes[n - 1] != '\n') return false;
  picture->assign(bytes, size_t(n - 1));
  return isPictureName(*picture);
}

// Whether the open folder `folder` holds the mark and the picture it names,
// or the mark alone, and nothing else.
bool holdsOnly(int folder, const std::string& picture) {
  const int listed = dup(folder);
  DIR* files = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!files) {
    if (listed >= 0) close(listed);
    return false;
  }
  bool only = true;
  while (const dirent* file = readdir(files)) {
    const std::string name = file->d_name;
    if (name != "." && name != ".." && name != kFolderMark && name != picture) only = false;
  }
  closedir(files);
  return only;
}

// Removes the folder `name` of the open cache folder `pictures` when wptview
// made it (its name, its owner and its mark say so) and it has not changed
// for a day: its picture, its mark, then the folder. One that holds anything
// else stays whole, and so does one whose picture stays (a folder of that
// name), with its mark. A link of that name is not followed.
void removeOldFolder(int pictures, const char* name, time_t now) {
  if (!isPictureFolderName(name)) return;
  const int folder = openat(pictures, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  struct stat st;
  std::string picture;
  if (fstat(folder, &st) == 0 && st.st_uid == geteuid() && now - st.st_mtime >= kKeptFor &&
      readMark(folder, &picture) && holdsOnly(folder, picture) &&
      (unlinkat(folder, picture.c_str(), 0) == 0 || errno == ENOENT) && unlinkat(folder, kFolderMark, 0) == 0)
    unlinkat(pictures, name, AT_REMOVEDIR);
  close(folder);
}

void removeOldFolders(int pictures) {
  const int listed = dup(pictures);
  DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!listing) {
    if (listed >= 0) close(listed);
    return;
  }
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) removeOldFolder(pictures, entry->d_name, now);
  closedir(listing);
}

// The cache folder wptview, made where missing. Its own folder, a folder
// that the user owns, is where old pictures are removed (*own); a link
// there, which the user may have set, is followed only to make the picture.
int openPictureFolders(const std::string& path, bool* own, std::string* error) {
  if (!makeFolders(path, error)) return -1;
  int pictures = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  *own = pictures >= 0 && fstat(pictures, &st) == 0 && st.st_uid == geteuid();
  if (pictures < 0) pictures = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (pictures < 0) *error = "cannot open the folder " + path + ": " + std::strerror(errno);
  return pictures;
}

// Makes the folder show-XXXXXX in `pictures` for the picture `name`, with
// its mark; its descriptor, or -1 with the reason in *error.
int makeMarkedFolder(int pictures, const std::string& name, std::string* folderName, std::string* error) {
  for (int attempt = 0;; ++attempt) {
    unsigned char random[kRandomLetters];
    if (getentropy(random, sizeof random) != 0) {
      *error = std::string("no random name: ") + std::strerror(errno);
      return -1;
    }
    *folderName = kFolderPrefix;
    for (unsigned char r : random) *folderName += kNameLetters[r % (sizeof kNameLetters - 1)];
    if (mkdirat(pictures, folderName->c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      *error = std::strerror(errno);
      return -1;
    }
  }
  errno = 0;
  const int folder = openat(pictures, folderName->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int mark = folder >= 0 ? openat(folder, kFolderMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                               : -1;
  const std::string line = name + "\n";
  bool marked = mark >= 0 && write(mark, line.data(), line.size()) == ssize_t(line.size());
  if (mark >= 0 && close(mark) != 0) marked = false;
  if (marked) return folder;
  *error = std::strerror(errno ? errno : EIO);
  if (folder >= 0) {
    unlinkat(folder, kFolderMark, 0);
    close(folder);
  }
  unlinkat(pictures, folderName->c_str(), AT_REMOVEDIR);
  return -1;
}

}  // namespace

bool enterNewPictureFolder(const std::string& name, std::string* folder, std::string* error) {
  std::string cache;
  if (!cacheFolder(&cache, error)) return false;
  const std::string parent = cache + "/wptview";
  bool own = false;
  const int pictures = openPictureFolders(parent, &own, error);
  if (pictures < 0) return false;
  if (own) removeOldFolders(pictures);
  std::string folderName, reason;
  const int made = makeMarkedFolder(pictures, name, &folderName, &reason);
  close(pictures);
  if (made < 0) {
    *error = "cannot make a folder in " + parent + ": " + reason;
    return false;
  }
  const std::string path = parent + "/" + folderName;
  const bool entered = fchdir(made) == 0;
  if (!entered) *error = "cannot enter " + path + ": " + std::strerror(errno);
  close(made);
  *folder = path;
  return entered;
}

void tellUser(const std::string&) {}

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
