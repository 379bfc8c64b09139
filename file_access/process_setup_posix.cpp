#include "process_setup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "output_file.h"

namespace {

// The signals whose default action ends the program and that others send to
// ask for it. Signals of the program's own faults (SIGSEGV, SIGABRT, ...)
// are left to their defaults.
const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};

void (*g_beforeEnding)() = nullptr;

// Only async-signal-safe calls: the program may be anywhere when it runs.
void endBySignal(int signal) {
  removePendingTempFile();
  if (g_beforeEnding) g_beforeEnding();
  // SA_RESETHAND has put the default action back. The signal stays blocked
  // while its handler runs (it is in sa_mask), so it waits until the
  // handler returns and then ends the program as the signal asked.
  raise(signal);
}

}  // namespace

bool prepareProcess(void (*beforeEnding)()) {
  // One call tells which of 0 to 2 are closed; open() takes the lowest free
  // number, so the holes fill in order.
  pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(standard, 3, 0) < 0) return false;
  for (const pollfd& fd : standard) {
    if (!(fd.revents & POLLNVAL)) continue;
    int null = open("/dev/null", fd.fd == 0 ? O_RDONLY : O_WRONLY);
    if (null < 0) return false;
    if (null != fd.fd) {
      dup2(null, fd.fd);
      close(null);
    }
  }

  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : kIgnoredSignals) sigaction(signal, &ignore, nullptr);

  g_beforeEnding = beforeEnding;
  struct sigaction ending = {};
  ending.sa_handler = endBySignal;
  // The other ending signals wait while one is handled, and while the
  // handlers are set.
  sigemptyset(&ending.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
  ending.sa_flags = SA_RESETHAND;
  sigset_t saved;
  sigprocmask(SIG_BLOCK, &ending.sa_mask, &saved);
  for (int signal : kEndingSignals) {
    // A signal that the caller ignores stays ignored (nohup, a shell's
    // background job).
    struct sigaction previous;
    if (sigaction(signal, &ending, &previous) == 0 && previous.sa_handler == SIG_IGN)
      sigaction(signal, &previous, nullptr);
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  return true;
}
