// The script's start on POSIX: the program runs in a session of its own on
// a pseudo-terminal, which is its console; meldpanel holds the terminal's
// master side, reads the output there and types keys into it. Ending a
// session never makes the caller wait.
#include "script_start.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "input_file.h"
#include "script_file.h"
#include "system_error.h"

namespace {

// Collects the end of `pid` without blocking: true once it has ended, with
// *exitStatus (-1 when a signal ended it).
bool collect(pid_t pid, int* exitStatus) {
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) return false;
  *exitStatus = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

class TerminalSession : public ConsoleSession {
 public:
  TerminalSession(pid_t pid, int master) : pid_(pid), master_(master) {}

  ~TerminalSession() override {
    // Closing the master hangs up the terminal, which ends a program still
    // on it. Collecting it, and killing one that stays past a short grace,
    // is a thread's of its own: the caller (the window's thread) never
    // waits.
    close(master_);
    if (ended_) return;
    int status;
    if (collect(pid_, &status)) return;
    const pid_t pid = pid_;
    std::thread([pid] {
      int ended;
      for (int i = 0; i < 100; ++i) {
        if (collect(pid, &ended)) return;
        usleep(10 * 1000);
      }
      if (collect(pid, &ended)) return;
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }

  bool typeKeys(const std::string& keys, std::string* error) override {
    for (char key : keys) {
      for (;;) {
        if (write(master_, &key, 1) == 1) break;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          pollfd p = {master_, POLLOUT, 0};
          poll(&p, 1, 100);
          continue;
        }
        *error = "cannot type into the program's console: " + systemErrorText(errno);
        return false;
      }
    }
    return true;
  }

  intptr_t waitHandle() const override { return master_; }

  long readOutput(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = read(master_, buffer, size);
      if (n > 0) return long(n);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return 0;
      // EIO: the last holder of the terminal's other side has closed it.
      return -1;
    }
  }

  bool ended(int* exitStatus) override {
    if (!ended_ && collect(pid_, &exitStatus_)) ended_ = true;
    *exitStatus = exitStatus_;
    return ended_;
  }

 private:
  pid_t pid_;
  int master_;
  bool ended_ = false;
  int exitStatus_ = -1;
};

// A sealed file in memory that holds `bytes`, at its start: what the
// program reads as its standard input. No process, this one included, can
// change it once it is sealed, also not through /proc; -1 with the reason.
int sealedInput(const std::string& bytes, std::string* error) {
  const int fd = memfd_create("input.txt", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    *error = systemErrorText(errno);
    return -1;
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  if (written != bytes.size() ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0 ||
      lseek(fd, 0, SEEK_SET) != 0) {
    *error = systemErrorText(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// A pseudo-terminal pair, both ends closed on exec. Echo is off: keys typed
// before the program reads them wait unseen, as in a console's input buffer.
bool openTerminal(int* master, int* slave, std::string* error) {
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) {
    *error = "cannot open a terminal for the program: " + systemErrorText(errno);
    if (*master >= 0) close(*master);
    return false;
  }
  char name[128];
  if (ptsname_r(*master, name, sizeof name) != 0 || (*slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    *error = "cannot open a terminal for the program: " + systemErrorText(errno);
    close(*master);
    return false;
  }
  termios settings;
  if (tcgetattr(*slave, &settings) == 0) {
    settings.c_lflag &= tcflag_t(~(ECHO | ECHONL));
    tcsetattr(*slave, TCSANOW, &settings);
  }
  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(*slave, TIOCSWINSZ, &size);
  return true;
}

}  // namespace

bool checkScript(const std::string& scriptPath, const std::string& programFolder, const std::string& expectedInput,
                 CheckedScript* checked, std::string* error) {
  ScriptCommand command;
  if (!readScript(scriptPath, programFolder, &command, &checked->programPath, error)) return false;
  checked->program = command.program;
  checked->inputFile = command.inputFile;
  int64_t size = 0;
  std::string why;
  FILE* inputFile = openRegularFile(command.inputFile.c_str(), &size, &why);
  if (!inputFile) {
    *error = "cannot open " + command.inputFile + " for " + command.program + ": " + why;
    return false;
  }
  const bool holds = holdsExactly(inputFile, command.inputFile, expectedInput, error);
  std::fclose(inputFile);
  if (holds) checked->input = expectedInput;
  return holds;
}

std::unique_ptr<ConsoleSession> startCheckedScript(const CheckedScript& script, std::string* error) {
  // The program reads the bytes checked, from a file no other process can
  // write; the file at the name stays for whoever runs the script by hand.
  std::string why;
  const int input = sealedInput(script.input, &why);
  if (input < 0) {
    *error = "cannot hand " + script.inputFile + " to " + script.program + ": " + why;
    return nullptr;
  }
  const std::string& program = script.programPath;
  int master, slave;
  if (!openTerminal(&master, &slave, error)) {
    close(input);
    return nullptr;
  }
  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    *error = "cannot start " + program + ": " + systemErrorText(errno);
    close(input), close(master), close(slave);
    return nullptr;
  }

  std::vector<char> argv0(program.begin(), program.end());
  argv0.push_back('\0');
  char* argv[] = {argv0.data(), nullptr};
  sigset_t none;
  sigemptyset(&none);

  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(input, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program.c_str(), argv);
    int code = errno;
    ssize_t ignored = write(status[1], &code, sizeof code);
    (void)ignored;
    _exit(127);
  }
  int forkError = errno;
  close(input);
  close(slave);
  close(status[1]);
  if (pid < 0) {
    *error = "cannot start " + program + ": " + systemErrorText(forkError);
    close(status[0]), close(master);
    return nullptr;
  }
  int execError = 0;
  ssize_t n;
  while ((n = read(status[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(status[0]);
  if (n > 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    *error = "cannot start " + program + ": " + systemErrorText(execError);
    close(master);
    return nullptr;
  }

  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return std::make_unique<TerminalSession>(pid, master);
}
