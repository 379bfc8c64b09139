#include "key_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal and its settings while the wait has them changed, for
// restoreTerminal(), which a signal handler may call at any moment.
int g_tty = -1;
termios g_saved;
volatile sig_atomic_t g_changed = 0;

}  // namespace

void waitForKeyPress() {
  g_tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (g_tty < 0) return;  // no controlling terminal: nobody to wait for
  if (tcgetattr(g_tty, &g_saved) == 0) {
    termios raw = g_saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_changed = 1;
    // TCSANOW, not TCSAFLUSH: a key typed before the wait still counts.
    if (tcsetattr(g_tty, TCSANOW, &raw) == 0) {
      char key;
      while (read(g_tty, &key, 1) < 0 && errno == EINTR) {
      }
    }
    restoreTerminal();
  }
  close(g_tty);
  g_tty = -1;
}

void restoreTerminal() {
  if (!g_changed) return;
  tcsetattr(g_tty, TCSANOW, &g_saved);
  g_changed = 0;
}

bool aloneOnConsole() { return false; }
