// What the tests of reading and writing files ask of the system beyond
// running a program: a mount namespace of their own, a small file system in
// it, and a trace of a program's system calls (Linux only).
#include <errno.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "test_support.h"

// Moves the calling process itself, and nothing here moves it back: startDetached calls this in
// the forked child, SmallFileSystem in the test's own process. *why is written only on failure.
bool enterOwnMountNamespace(std::string* why) {
  // Private: mounts made from now on reach no other namespace, and they all
  // go when the last process of this one ends.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = std::string("a mount namespace of its own is not allowed here (") + std::strerror(errno) +
           "); this test needs root, or a container that allows unshare and mount";
    return false;
  }
  return true;
}

// Either step can be refused for lack of rights. The reason then goes to why_, and mounted_ is set
// only once the tmpfs is in place.
SmallFileSystem::SmallFileSystem(const std::string& folder, size_t bytes) : folder_(folder) {
  if (!enterOwnMountNamespace(&why_)) return;
  const std::string size = "size=" + std::to_string(bytes);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    why_ = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno) + ")";
    return;
  }
  mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
  // A plain unmount fails while a file in it is open; MNT_DETACH takes the mount out of the tree
  // at once and finishes when its last use ends.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

// Runs the command under strace and hands back the traced calls in order, without process numbers.
// The program's own exit status is not looked at. On failure *calls keeps its former content.
bool traceFileCalls(const std::vector<std::string>& command, const std::string& folder,
                    std::vector<std::string>* calls, std::string* why) {
  TempDir io;
  const std::string log = io.file("trace");
  // -f follows child processes, and -y prints the path behind each descriptor, as in
  // fsync(5</tmp/x>), which the checks below search for. The "--" ends strace's own options, so
  // that the command's words are not read as such.
  std::vector<std::string> words = {"strace", "-f", "-qq", "-y", "-o", log,
                                    "-e", "trace=fdatasync,fsync,link,linkat,rename,renameat,renameat2",
                                    "--"};
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const std::string errors = io.file("errors");
  pid_t pid = fork();
  if (pid == 0) {
    // Standard error goes to a file because *why quotes it, including the message printed below
    // when strace cannot be started.
    if (chdir(folder.c_str()) != 0 || !std::freopen("/dev/null", "r", stdin) ||
        !std::freopen("/dev/null", "w", stdout) || !std::freopen(errors.c_str(), "w", stderr))
      _exit(127);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "strace: %s\n", std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  bool ok = false;
  const std::string text = readFileBytes(log, &ok);
  if (!ok || text.empty()) {
    *why = "strace could not trace the program here: " + readFileBytes(errors) +
           "(tools/install-deps.sh build installs strace; tracing needs ptrace)";
    return false;
  }
  calls->clear();
  std::istringstream lines(text);
  // Each line starts with the number of its process.
  for (std::string line; std::getline(lines, line);) {
    // "4321  fsync(5</tmp/x>) = 0" is cut at position 6 and becomes "fsync(5</tmp/x>) = 0".
    const size_t call = line.find_first_not_of("0123456789 ");
    if (call != std::string::npos) calls->push_back(line.substr(call));
  }
  return true;
}

namespace {

// A failed call ends in an error name and text, as in "= -1 EIO (Input/output error)", and does
// not match. The length test comes first because size() - 3 would wrap for a shorter line.
bool succeeded(const std::string& call) { return call.size() > 3 && call.compare(call.size() - 3, 3, "= 0") == 0; }
// rfind from position 0 can match only at the start. It is a prefix test, so "link" also covers
// linkat and "rename" covers renameat2.
bool startsWith(const std::string& call, const char* name) { return call.rfind(name, 0) == 0; }

}  // namespace

// Returns an empty string when the order is right, otherwise the first fault found. The positions
// kept are the first flush, link and fitting rename, and the last folder flush after that rename.
// Failed calls do not count.
std::string flushOrderFault(const std::vector<std::string>& calls, const std::string& folder,
                            const std::string& finalName) {
  namespace fs = std::filesystem;
  std::error_code error;
  const std::string canonical = fs::canonical(folder, error).string();
  long flushed = -1, named = -1, placed = -1, folderFlushed = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string& call = calls[i];
    if (!succeeded(call)) continue;
    if (flushed < 0 && startsWith(call, "fdatasync(") && call.find("<" + canonical + "/") != std::string::npos)
      flushed = long(i);
    else if (named < 0 && startsWith(call, "link"))
      named = long(i);
    else if (placed < 0 && startsWith(call, "rename") && call.find("\"" + finalName + "\"") != std::string::npos)
      placed = long(i);
    else if (placed >= 0 && startsWith(call, "fsync(") && call.find("<" + canonical + ">)") != std::string::npos)
      folderFlushed = long(i);
  }
  // Missing steps are reported before positions are compared, as -1 would pass for an early call.
  // A missing link is allowed. With the rename at 0 and the flush at 1, the fault is a rename
  // before the flush.
  if (flushed < 0) return "the new file was never flushed";
  if (placed < 0) return "the new file was never renamed to " + finalName;
  if (named >= 0 && named < flushed) return "the new file was linked to a name before it was flushed";
  if (placed < flushed) return "the new file was renamed before it was flushed";
  if (folderFlushed < 0) return "the folder was not flushed after the rename";
  return "";
}

// "fdatasync(3</d/.12-34.tmp>) = 0" counts for the folder /d. The ">)" after .tmp makes sure that
// the path ends there.
bool flushedUnderTemporaryName(const std::vector<std::string>& calls, const std::string& folder) {
  std::error_code error;
  const std::string prefix = "<" + std::filesystem::canonical(folder, error).string() + "/.";
  for (const std::string& call : calls) {
    const size_t name = call.find(prefix);
    if (succeeded(call) && (startsWith(call, "fsync(") || startsWith(call, "fdatasync(")) &&
        name != std::string::npos && call.find(".tmp>)", name) != std::string::npos)
      return true;
  }
  return false;
}
