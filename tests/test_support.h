// Helpers shared by the tests on every platform: scratch folders, whole-file
// reads and capturing standard output (test_support.cpp); on POSIX also
// running a program detached from the terminal (run_detached_posix.cpp).
#pragma once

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
};
// Its process id; with outputPipe, *readEnd is the pipe's end to read.
int startDetached(const DetachedStart& how, int* readEnd = nullptr);

// The wait status once the process has ended. One still running after
// `seconds` is killed, and -1 is returned.
int waitForEnd(int pid, int seconds = 60);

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
