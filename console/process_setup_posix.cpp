#include "process_setup.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "key_wait.h"
#include "output_file.h"

namespace {

// Only async-signal-safe calls: the program may be anywhere when it runs.
void endBySignal(int signal) {
  removePendingTempFile();
  restoreTerminal();
  // SA_RESETHAND has put the default action back, and SA_NODEFER lets the
  // signal act at once: the program ends as the signal asked.
  raise(signal);
}

}  // namespace

bool prepareProcess() {
  // open() takes the lowest free number, so holes at 0 to 2 fill in order.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null < 0) return false;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }

  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction ending = {};
  ending.sa_handler = endBySignal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal that the caller ignores stays ignored (nohup, a shell's
    // background job).
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &ending, nullptr);
  }
  return true;
}
