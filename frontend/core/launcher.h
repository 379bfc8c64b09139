// The outside world of meldpanel's hand-off, behind one interface: the
// working folder and its files, the two hand-off files, and the started
// script with its console. The real launcher is makeScriptLauncher()
// (launcher.cpp, with a platform half each: launcher_posix.cpp runs the
// program on a pseudo-terminal, launcher_win32.cpp on a console without a
// window); the test fake lives beside the core's tests.
//
// Only the program's own folder is trusted: the program named in a script
// is looked up in the folder of the running meldpanel executable, never in
// the working directory or the search path, and the only program a script
// may name is navmeld (script_file.h). No command interpreter is involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One started script: the program and its console. Destroying it ends the
// session and a program still on it, without waiting for it: the program
// is hung up or terminated at once, and collected by a thread of its own.
class ConsoleSession {
 public:
  virtual ~ConsoleSession() = default;
  // Types `keys` into the console's input; Enter is "\r". False with the
  // reason in *error when the console no longer takes input.
  virtual bool typeKeys(const std::string& keys, std::string* error) = 0;
  // What an event loop waits on: a file descriptor that polls readable on
  // POSIX, an event HANDLE on Windows.
  virtual intptr_t waitHandle() const = 0;
  // Raw console bytes, without blocking: the count read, 0 when nothing is
  // there now, -1 once the console has closed and all was read.
  virtual long readOutput(char* buffer, size_t size) = 0;
  // True once the program has ended, with its exit status (-1 unknown).
  virtual bool ended(int* exitStatus) = 0;
};

// What navmeld's own loader makes of a waypoint file.
struct WaypointCheck {
  enum class Verdict {
    Loads,             // navmeld loads it
    Unreadable,        // it cannot be opened: `reason` says why
    NotWaypointFile,   // no waypoint file's header
    TooManyWaypoints,  // more than navmeld takes from one file (`count`)
    TooNew,            // a version navmeld does not read (`version`)
    Corrupted,         // a negative waypoint count (`count`)
    CutShort,          // it ends before its last section does
    TooLarge,          // its links do not fit in memory
    Changed,           // it was written to while it was read
  };
  Verdict verdict = Verdict::Loads;
  std::string mapname;  // the map name of its header, as its bytes
  std::string reason;
  int32_t version = 0, count = 0;
};

// The working folder, its files, writing the hand-off files and starting
// the script; names are relative to the working folder.
class Launcher {
 public:
  enum class PathKind { Missing, Folder, PlainFile, Other };

  virtual ~Launcher() = default;
  // What stands at `path` (links followed).
  virtual PathKind kindOf(const std::string& path) = 0;
  // Makes `folder` the working folder; its full path in *entered. False
  // with the reason when it cannot be entered; then nothing changed.
  virtual bool enterFolder(const std::string& folder, std::string* entered, std::string* error) = 0;
  // True when `name` is a plain file (or a link to one) in the working folder.
  virtual bool isPlainFile(const std::string& name) = 0;
  // Loads the waypoint files `names` as navmeld does, with its loader and
  // its limits: the first into an empty store, each later one appended to
  // it (or, after one that was refused, loaded as a first file); one check
  // for each name. Reads each file whole; changes nothing.
  virtual std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names) = 0;
  // True when the two names lead to one and the same file.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // Creates or replaces `name` with exactly `bytes`; false with the reason.
  virtual bool writeFile(const std::string& name, const std::string& bytes, std::string* error) = 0;
  // Starts the script `scriptName` on a console of meldpanel's own, its
  // program reading what the script's input file holds, which must be
  // exactly `inputBytes` (what meldpanel wrote there): the program is handed
  // those bytes through a channel of its own, so nothing written to the file
  // or put at its name afterwards can change what it reads.
  // nullptr with the reason (naming the script, its input or its program)
  // when nothing started.
  virtual std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                                      std::string* error) = 0;
};

// The real launcher, with the script's program looked up in programFolder
// (the folder of meldpanel itself) only.
std::unique_ptr<Launcher> makeScriptLauncher(const std::string& programFolder);

// Reads the script at scriptPath, parses it and resolves its program in
// programFolder (readScript, script_file.h) and starts that program
// directly, without a shell, asynchronously: in the current working
// directory, with a new console of its own, on which it prints and from
// which it reads key presses, and with its standard input the script's
// FILE. FILE must hold exactly `expectedInput`, what meldpanel wrote into
// it; the program then reads those bytes from a channel that no other
// process can write (a sealed file in memory on Linux, an anonymous pipe on
// Windows), so a file put at the name after the check, or the file written
// to in place, changes nothing. Returns once the program runs; nothing
// waits for it. Returns nullptr with the reason in *error (naming the file
// or the program) when the script cannot be read or is refused, the
// program is not found, the input file cannot be opened or does not hold
// what was written, or the program cannot be started; then nothing has
// started. It is checkScript, then startCheckedScript.
//
// The session's console: typeKeys types one byte after the other, as if a
// user typed them there, into this console alone (never another window),
// and on Windows, where the console may not be there yet right after the
// start, a thread of the session types them once it is, a failure shown in
// the console's output. waitHandle is a file descriptor that polls
// readable on POSIX (for a QSocketNotifier) and an event HANDLE that is
// signalled on Windows. readOutput gives the raw console bytes, line ends
// as the console gives them ("\r\n" on both platforms).
std::unique_ptr<ConsoleSession> startScript(const std::string& scriptPath, const std::string& programFolder,
                                            const std::string& expectedInput, std::string* error);

// A script that has been read and checked, not started yet.
struct CheckedScript {
  std::string programPath;  // the program found in the program folder
  std::string program;      // the program as the script names it ("navmeld.exe")
  std::string inputFile;    // the input file as the script names it ("input.txt")
  std::string input;        // the bytes the input file was checked to hold
};

// startScript's two steps, a platform half each. checkScript reads the
// script, finds its program and checks its input file; false with the
// reason when startScript would refuse. startCheckedScript starts the
// program on the bytes checked, whatever stands at the input file's name
// by then.
bool checkScript(const std::string& scriptPath, const std::string& programFolder, const std::string& expectedInput,
                 CheckedScript* checked, std::string* error);
std::unique_ptr<ConsoleSession> startCheckedScript(const CheckedScript& script, std::string* error);
