// Helpers shared by the tests on every platform: scratch folders, whole-file
// reads and capturing standard output (test_support.cpp); on POSIX also
// running a program detached from the terminal (run_detached_posix.cpp).
#pragma once

#include <cerrno>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;  // names in the folder, sorted

 private:
  std::string path_;
};

// The whole file, or nullopt-like empty string with *ok = false.
std::string readFileBytes(const std::string& path, bool* ok = nullptr);

bool fileExists(const std::string& path);

// `text` with each "\n" written as `lineEnd`: what a program's text output
// holds where it ends lines so ("\r\n" for a Windows program under Wine).
std::string withLineEnds(const std::string& text, const char* lineEnd);

// The folder of the running test program, where the tests that start the
// programs beside it find them.
std::string testProgramFolder();

// How long, in milliseconds, a test of the Windows programs waits for a
// program or a window to do what it expects before it gives up: long, since
// a machine running many tests under Wine at once can be slow.
constexpr unsigned long kPatienceMs = 20000;

struct ProgramRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string output;   // standard output and standard error
  std::string errors;   // standard error, when kept apart from the output
};

// Runs `program` in `folder` in a new session (so it has no controlling
// terminal), with `input` as its standard input; POSIX only. A fileSizeLimit
// above 0 caps the size of any file it writes, so that writes past it fail.
// When NAVMELD_TEST_WRAPPER is set, its words run in front of the program.
ProgramRun runDetached(const std::string& program, const std::string& folder, const std::string& input,
                       long fileSizeLimit = 0);

// The same for a command line: the program, then its arguments (for one
// program that runs another, such as an emulator).
ProgramRun runDetached(const std::vector<std::string>& command, const std::string& folder,
                       const std::string& input, long fileSizeLimit = 0);

// The same, with standard error kept apart: `output` holds standard output
// alone, `errors` standard error.
ProgramRun runDetachedApart(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input);

// A program started in a new session (no controlling terminal) that the
// test then watches and ends itself; POSIX only.
struct DetachedStart {
  std::vector<std::string> command;  // the program, then its arguments
  std::string folder;                // its working folder
  std::string inputPath;             // standard input read from this file
  std::string outputPath;            // standard output and error into this file
  bool closeInput = false;
  bool closeOutput = false;          // descriptors 1 and 2
  bool outputPipe = false;           // into a page-sized pipe, whose read end is returned
  long addressSpace = 0;             // a limit on the memory it may map
  // In a mount namespace of its own with an empty tmpfs over /proc (root
  // only: see enterOwnMountNamespace). A child that cannot have that exits
  // with status 126 before the program starts.
  bool withoutProc = false;
  // This system call (SYS_...) fails with failingErrno, made so by a
  // seccomp filter; -1 for none.
  long failingCall = -1;
  int failingErrno = EIO;
};
// Its process id; with outputPipe, *readEnd is the pipe's end to read.
int startDetached(const DetachedStart& how, int* readEnd = nullptr);

// The wait status once the process has ended. One still running after
// `seconds` is killed, and -1 is returned.
int waitForEnd(int pid, int seconds = 60);

// Makes the system call `number` (SYS_...) fail with `error` from now on, for
// the calling process and what it starts, by a seccomp filter (Linux only).
// Call it in a child made for the test: nothing takes the filter off.
bool failSystemCall(long number, int error);

// Whether the process has ended; it is not waited for, so waitForEnd still
// gives its status.
bool hasEnded(int pid);

// Whether the process holds a file of `folder` open for writing, as while
// it writes its result there, named or not.
bool isWritingIn(int pid, const std::string& folder);

// After a program that writes `whole` over a file of `folder` was killed:
// removes a temporary file (".PID-N.tmp") holding exactly `whole` and says
// whether there was one. A kill that lands after the whole file got its
// temporary name and before it was renamed over its target leaves it so,
// the target unchanged; on Linux no program can close that moment, since a
// nameless file can be linked to a new name only, never over one.
bool removeNamedButNotPlaced(const std::string& folder, const std::string& whole);

// Gives the calling process a mount namespace of its own (Linux): its
// mounts from then on reach no other process but its children, and go when
// they all end. False, with the reason to skip a test for, where that is
// not allowed (it needs root). Call it while the process has one thread.
bool enterOwnMountNamespace(std::string* why);

// A tmpfs of `bytes` mounted on `folder` in the process's own mount
// namespace (entered when it has none), so that writes into the folder fail
// for want of room; unmounted when the object goes. Where it cannot be
// mounted, mounted() is false and why() says why.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string folder_, why_;
  bool mounted_ = false;
};

// Runs `command` in `folder` under strace and gives the calls of it, and of
// the processes it starts, that flush, link and rename files, one line each
// as strace writes them (descriptors with their paths). False, with the
// reason to skip a test for, where strace is missing or cannot trace.
bool traceFileCalls(const std::vector<std::string>& command, const std::string& folder,
                    std::vector<std::string>* calls, std::string* why);

// What is wrong, if anything, with how a traced program wrote `finalName`
// into `folder`: empty when the new file was flushed to the disk before it
// was linked to any name and renamed to finalName, and the folder was
// flushed after that rename.
std::string flushOrderFault(const std::vector<std::string>& calls, const std::string& folder,
                            const std::string& finalName);

// Whether a file of `folder` was flushed while it had a temporary name
// (".PID-N.tmp"), so before it was renamed: what shows of a Windows program
// under Wine, whose server renames files out of the trace's sight.
bool flushedUnderTemporaryName(const std::vector<std::string>& calls, const std::string& folder);

// Captures what the process prints to standard output while it lives.
class StdoutCapture {
 public:
  // Writes into a file of a scratch folder of its own.
  StdoutCapture();
  ~StdoutCapture();
  std::string finish();  // stops capturing and returns the text

 private:
  TempDir folder_;
  int savedFd_ = -1;
  std::string path_;
  bool done_ = false;
};
