#include "key_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

void waitForKeyPress() {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;  // no controlling terminal: nobody to wait for
  termios saved;
  if (tcgetattr(tty, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: a key typed before the wait still counts.
    if (tcsetattr(tty, TCSANOW, &raw) == 0) {
      char key;
      while (read(tty, &key, 1) < 0 && errno == EINTR) {
      }
      tcsetattr(tty, TCSANOW, &saved);
    }
  }
  close(tty);
}
