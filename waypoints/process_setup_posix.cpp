#include "process_setup.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "output_file.h"

namespace {

// The signals whose default action ends the program and that others send to
// ask for it. Signals of the program's own faults (SIGSEGV, SIGABRT, ...)
// are left to their defaults.
const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

void (*g_beforeEnding)() = nullptr;

// Only async-signal-safe calls: the program may be anywhere when it runs.
void endBySignal(int signal) {
  removePendingTempFile();
  if (g_beforeEnding) g_beforeEnding();
  // SA_RESETHAND has put the default action back, and SA_NODEFER lets the
  // signal act at once: the program ends as the signal asked.
  raise(signal);
}

}  // namespace

bool prepareProcess(void (*beforeEnding)()) {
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

  g_beforeEnding = beforeEnding;
  struct sigaction ending = {};
  ending.sa_handler = endBySignal;
  // The other ending signals wait while one is handled.
  sigemptyset(&ending.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : kEndingSignals) {
    // A signal that the caller ignores stays ignored (nohup, a shell's
    // background job).
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &ending, nullptr);
  }
  return true;
}
