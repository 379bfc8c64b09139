// runDetached and startDetached: a program in a session of its own, its
// input and output in files or a pipe (Linux only: fork, setsid, rlimit,
// mounts, seccomp, /proc).
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "test_support.h"

namespace {

// Runs the program to its end with no time limit, so one that hangs also holds up the caller.
// Output is read back only after waitpid, when the child can write no more.
ProgramRun runProgram(const std::vector<std::string>& command, const std::string& folder, const std::string& input,
                      long fileSizeLimit, bool errorsApart) {
  ProgramRun run;
  // NAVMELD_TEST_WRAPPER puts a command in front of the program, such as a
  // memory checker; its words are split at spaces.
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("NAVMELD_TEST_WRAPPER")) {
    std::istringstream in(wrapper);
    for (std::string word; in >> word;) words.push_back(word);
  }
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of `words`, which must therefore not change before
  // execvp.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Input and output go through files outside the folder, so the child never
  // blocks on a pipe and the folder holds only what the program made.
  TempDir io;
  std::string inputPath = io.file("stdin");
  std::string outputPath = io.file("stdout");
  // With one file for both streams, `err` below is the same descriptor as `out`. They share one
  // file offset, so errors land among the output in the order written instead of overwriting it.
  std::string errorPath = errorsApart ? io.file("stderr") : outputPath;
  FILE* f = std::fopen(inputPath.c_str(), "wb");
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);

  pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the program cannot reach the tester's through
    // /dev/tty.
    setsid();
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = errorsApart ? open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
    // _exit, unlike exit, leaves the stdio buffers copied from the test program unflushed, so
    // nothing is printed twice.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    if (fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      // The limit holds for each file the program writes, its captured output included. Both it
      // and the ignored signal outlast exec.
      rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit status; run.exitStatus then keeps its initial value.
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.output = readFileBytes(outputPath);
  if (errorsApart) run.errors = readFileBytes(errorPath);
  return run;
}

}  // namespace

// Makes one system call of this process fail with `error` without being carried out. The filter
// loads the call's number: on a match it goes on to the errno return, otherwise it skips one
// instruction to the allow. It cannot be taken off again and outlasts exec.
bool failSystemCall(long number, int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without privileges the kernel accepts a filter only once no_new_privs is set, so that comes
  // first.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

ProgramRun runDetached(const std::string& program, const std::string& folder, const std::string& input,
                       long fileSizeLimit) {
  return runDetached(std::vector<std::string>{program}, folder, input, fileSizeLimit);
}

ProgramRun runDetached(const std::vector<std::string>& command, const std::string& folder,
                       const std::string& input, long fileSizeLimit) {
  return runProgram(command, folder, input, fileSizeLimit, false);
}

ProgramRun runDetachedApart(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input) {
  return runProgram(command, folder, input, 0, true);
}

// Returns at once with the child's pid, or -1; the caller has to reap the child, as waitForEnd
// does. `readEnd` is set only with outputPipe, and the caller then owns that descriptor.
int startDetached(const DetachedStart& how, int* readEnd) {
  int fds[2] = {-1, -1};
  if (how.outputPipe) {
    if (pipe(fds) != 0) return -1;
    fcntl(fds[0], F_SETPIPE_SZ, 4096);
  }
  std::vector<char*> argv;
  for (const std::string& word : how.command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // The folder is entered before the files are opened, so relative paths in `how` count from it.
    if (chdir(how.folder.c_str()) != 0) _exit(127);
    int in = open(how.inputPath.empty() ? "/dev/null" : how.inputPath.c_str(), O_RDONLY);
    int out = how.outputPipe ? fds[1] : open(how.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // This also closes the child's copies of both pipe ends. If it kept the read end, its writes
    // would never fail once the test closes its own.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (how.closeInput) close(0);
    if (how.closeOutput) close(1), close(2);
    if (how.addressSpace > 0) {
      rlimit limit{rlim_t(how.addressSpace), rlim_t(how.addressSpace)};
      setrlimit(RLIMIT_AS, &limit);
    }
    rlimit noCore{0, 0};  // a signal that dumps core leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    if (how.withoutProc) {
      std::string why;
      // Status 126 marks a failed mount or filter, 127 a failed folder, file or exec.
      if (!enterOwnMountNamespace(&why) || mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") != 0) _exit(126);
    }
    // The filter comes last because it would also strike the setup calls above. Zero is a valid
    // call number, so only a negative one means none.
    if (how.failingCall >= 0 && !failSystemCall(how.failingCall, how.failingErrno)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (how.outputPipe) {
    // While the parent held this write end, a reader would never see end of file.
    close(fds[1]);
    *readEnd = fds[0];
  }
  return pid;
}

// Gives the raw wait status, not the exit status: exit 3 comes back as 768 (3 << 8), death by
// signal 9 as 9. -1 means the time ran out and the process was killed and reaped here.
int waitForEnd(int pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

bool isWritingIn(int pid, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  // The links in /proc give resolved paths, so the folder is resolved too. The final slash keeps
  // /tmp/ab from passing for something in /tmp/a.
  const std::string prefix = fs::canonical(folder, error).string() + "/";
  for (fs::directory_iterator it(fds, error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    std::string target = fs::read_symlink(it->path(), linkError).string();
    if (linkError || target.compare(0, prefix.size(), prefix) != 0) continue;
    // The access mode is the last digit of the flags. The process may end
    // while this reads: then there is nothing to read.
    std::string path = "/proc/" + std::to_string(pid) + "/fdinfo/" + it->path().filename().string();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    char info[512];
    ssize_t n = read(fd, info, sizeof info - 1);
    close(fd);
    if (n <= 0) continue;
    info[n] = '\0';
    const char* flags = std::strstr(info, "flags:");
    if (!flags) continue;
    // The flags are octal: 0100001 & 3 is 1, O_WRONLY. strtoul skips the tab after the colon.
    unsigned long mode = std::strtoul(flags + 6, nullptr, 8) & 3;
    if (mode == O_WRONLY || mode == O_RDWR) return true;
  }
  return false;
}

bool removeNamedButNotPlaced(const std::string& folder, const std::string& whole) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    size_t dash = name.find('-');
    // For ".12-3.tmp", 9 characters long, the dash is at 3, the first non-digit from 1 is at 3,
    // and the first from 4 is at 5, which is 9 - 4.
    bool tempName = name.size() > 5 && name[0] == '.' && dash != std::string::npos &&
                    name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                    name.find_first_not_of("0123456789", 1) == dash &&
                    name.find_first_not_of("0123456789", dash + 1) == name.size() - 4;
    // Comparing the bytes passes over a temporary file that is only partly written.
    if (tempName && readFileBytes(it->path().string()) == whole) return fs::remove(it->path(), error);
  }
  return false;
}

bool hasEnded(int pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child to be reaped, so waitForEnd can still fetch its status. While the
  // child runs, waitid succeeds and si_pid stays 0; a failure, as for a child already reaped,
  // counts as ended.
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}
