#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The pending temporary file's name, for a signal handler: a fixed buffer,
// filled and cleared with the ending signals blocked, so the handler never
// sees half a name, and never a name whose file is not ours.
char g_pendingName[4352];
volatile sig_atomic_t g_pending = 0;

// Blocks the signals that end navmeld with a clean-up while it lives.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &saved_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

}  // namespace

FILE* createFileBeside(const std::string& finalName, std::string* tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = finalName + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    if (name.size() >= sizeof g_pendingName) return nullptr;
    EndingSignalsBlocked blocked;
    // O_EXCL: a new file of our own, never one that a link or FIFO at this
    // name leads to.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    std::memcpy(g_pendingName, name.c_str(), name.size() + 1);
    g_pending = 1;
    *tempName = name;
    return file;
  }
  return nullptr;
}

bool replaceFile(const std::string& from, const std::string& to) {
  EndingSignalsBlocked blocked;
  bool replaced = std::rename(from.c_str(), to.c_str()) == 0;
  if (replaced) g_pending = 0;
  return replaced;
}

void removeTempFile(const std::string& tempName) {
  EndingSignalsBlocked blocked;
  unlink(tempName.c_str());
  g_pending = 0;
}

void removePendingTempFile() {
  if (g_pending) unlink(g_pendingName);
  g_pending = 0;
}
