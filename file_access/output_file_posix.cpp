#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "system_error.h"

namespace {

// The named temporary file of the write in progress, for a signal handler: a
// fixed buffer, filled and cleared with signals blocked, so the handler never
// sees half a name, and never a name whose file is not ours.
char g_pendingName[4352];
volatile sig_atomic_t g_pending = 0;

// Blocks every signal that can be blocked while it lives.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// The folder of `finalName`, as a name that can be opened.
std::string folderOf(const std::string& finalName) {
  size_t slash = finalName.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : finalName.substr(0, slash);
}

// ".PID-N.tmp" in the folder of `finalName`.
std::string tempName(const std::string& finalName, int attempt) {
  size_t slash = finalName.rfind('/');
  std::string folder = slash == std::string::npos ? "" : finalName.substr(0, slash + 1);
  return folder + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// How a nameless file is given its name.
enum class Linking { kThroughProc, kByDescriptor };

// A new file without a name in `folder`, or -1 where it could not be given
// one later: the file system cannot make it, or Linux cannot link it into a
// folder, neither through /proc nor by its descriptor.
int createNameless(NewFileWay way, const std::string& folder, Linking* linking) {
#ifdef O_TMPFILE
  if (way == NewFileWay::kNamed) return -1;
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  if (way != NewFileWay::kWithoutProc && access(link, F_OK) == 0) {
    *linking = Linking::kThroughProc;
    return fd;
  }
  // Linking by the descriptor takes CAP_DAC_READ_SEARCH, or, since Linux
  // 6.10, being the process that opened the file. Asked to link it to a name
  // that exists (the folder itself), the system says which: EEXIST when it
  // may, ENOENT, before it looks at any name, when it may not.
  if (linkat(fd, "", AT_FDCWD, folder.c_str(), AT_EMPTY_PATH) != 0 && errno == EEXIST) {
    *linking = Linking::kByDescriptor;
    return fd;
  }
  close(fd);
  return -1;
#else
  (void)way;
  (void)folder;
  (void)linking;
  return -1;
#endif
}

// Links the nameless file behind `fd` to `name`.
bool linkNameless(int fd, Linking linking, const std::string& name) {
  if (linking == Linking::kByDescriptor) return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, link, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the file behind `fd`, or the name itself when fd is -1, one of the
// temporary names: linking the nameless file to it, or creating a new file
// there (O_EXCL: our own, never one that a link or FIFO there leads to). It
// is the pending temporary file from then on, and its name is in *name.
// Returns the new descriptor (fd itself when it was given), or -1 with errno
// set. Called with signals blocked, so that a handler finds the pending
// name either not yet set or whole.
int takeTempName(const std::string& finalName, int fd, Linking linking, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = tempName(finalName, attempt);
    if (candidate.size() >= sizeof g_pendingName) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int named = fd;
    if (fd >= 0) {
      if (!linkNameless(fd, linking, candidate)) named = -1;
    } else {
      named = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (named < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    std::memcpy(g_pendingName, candidate.c_str(), candidate.size() + 1);
    g_pending = 1;
    *name = candidate;
    return named;
  }
  errno = EEXIST;
  return -1;
}

// Called with signals blocked.
void removeTempName(const std::string& name) {
  unlink(name.c_str());
  g_pending = 0;
}

// Flushes the folder's entries to the disk, so that a name just put there
// survives a power cut. A file system that cannot flush a folder (EINVAL)
// keeps its entries as it keeps them.
bool flushFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool flushed = fsync(fd) == 0 || errno == EINVAL;
  int failure = errno;
  close(fd);
  errno = failure;
  return flushed;
}

}  // namespace

WriteOutcome writeFileReplacing(const std::string& finalName, const std::function<bool(FILE*)>& writeBody,
                                std::string* error) {
  return writeFileReplacing(NewFileWay::kAsTheSystemAllows, finalName, writeBody, error);
}

WriteOutcome writeFileReplacing(NewFileWay way, const std::string& finalName,
                                const std::function<bool(FILE*)>& writeBody, std::string* error) {
  const std::string folder = folderOf(finalName);
  std::string name;  // the temporary name, once the file has one
  Linking linking = Linking::kThroughProc;
  int fd = createNameless(way, folder, &linking);
  const bool nameless = fd >= 0;
  if (!nameless) {
    SignalsBlocked blocked;
    fd = takeTempName(finalName, -1, linking, &name);
    if (fd < 0) {
      *error = systemErrorText(errno);
      return WriteOutcome::kNotWritten;
    }
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    *error = systemErrorText(errno);
    close(fd);
    SignalsBlocked blocked;
    if (!nameless) removeTempName(name);
    return WriteOutcome::kNotWritten;
  }

  errno = 0;
  bool written = writeBody(file) && std::fflush(file) == 0 && !std::ferror(file);
  int failure = written ? 0 : errno;
  // On the disk before it is named (or, named already, renamed): after a
  // power cut the final name holds the earlier file or the whole new one.
  if (written && fdatasync(fd) != 0) {
    written = false;
    failure = errno;
  }
  {
    // From the file's name on to its place, a signal that ends the program
    // waits, and then finds the pending name set or cleared, never half.
    SignalsBlocked blocked;
    if (written && nameless && takeTempName(finalName, fd, linking, &name) < 0) {
      written = false;
      failure = errno;
    }
    if (std::fclose(file) != 0 && written) {
      written = false;
      failure = errno;
    }
    if (written) {
      written = std::rename(name.c_str(), finalName.c_str()) == 0;
      failure = errno;
    }
    if (written) {
      g_pending = 0;
    } else if (!name.empty()) {
      removeTempName(name);
    }
  }
  if (!written) {
    *error = systemErrorText(failure);
    return WriteOutcome::kNotWritten;
  }
  // The file is in place, whatever the folder's flush does: a failure there
  // only means that its new name may not survive a power cut.
  if (!flushFolder(folder)) {
    *error = systemErrorText(errno);
    return WriteOutcome::kWrittenNotFlushed;
  }
  return WriteOutcome::kWritten;
}

void removePendingTempFile() {
  if (g_pending) unlink(g_pendingName);
  g_pending = 0;
}
