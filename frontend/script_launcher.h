// Runs the one-line command script that meldpanel writes ("PROGRAM < FILE")
// on a console of meldpanel's own, and talks to that console: types keys into
// its input and reads what the program prints.
//
// The interface is the same on every platform and has no Qt in it. The
// parsing and the lookup of the program are shared (script_launcher.cpp);
// starting the program and the console are per platform:
// script_launcher_posix.cpp (a pseudo-terminal) and script_launcher_win32.cpp
// (a console without a window, its output read through a pipe).
//
// Only the program's own folder is trusted: the program named in a script is
// looked up in the folder given as programFolder (the folder of the running
// meldpanel executable), never in the working directory or the search path,
// so a program file placed among the user's waypoint files does not run. And
// the only program a script may name is navmeld: a script that was changed
// after meldpanel wrote it cannot start any other program of that folder. No
// command interpreter is involved. The script and its input file must be
// regular files; a FIFO or device at either name is refused, never waited on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a script asks for: run `program` with standard input read from
// `inputFile`, both exactly as written in the script.
struct ScriptCommand {
  std::string program;    // e.g. "navmeld.exe"
  std::string inputFile;  // e.g. "input.txt"
};

// Parses the whole text of a script. The only form accepted is one line
// "PROGRAM < FILE": blanks (spaces, tabs) may stand around '<' and at either
// end of the line, and the line may end with carriage return and line feed
// (or line feed alone). PROGRAM and FILE are bare names: no blanks, no folder
// part ('/', '\\', ':'), no quotes and none of the characters that a command
// interpreter treats specially (< > | & ^ % ! ( ) ;). Anything else, a second
// line included, is refused: false, with the reason in *error.
bool parseScript(const std::string& text, ScriptCommand* command, std::string* error);

// Finds the file that runs for `program`: a ".exe" at its end (in any case) is
// dropped, the platform's own executable suffix is added (none on POSIX,
// ".exe" on Windows), and the result must be an existing executable file in
// programFolder. On success *path is programFolder joined with that name.
// False, with the reason in *error, when the name has a folder part or no
// such program is there.
bool resolveProgram(const std::string& program, const std::string& programFolder, std::string* path,
                    std::string* error);

// Reads the script at scriptPath, parses it (parseScript), refuses it unless
// its program is navmeld (or navmeld.exe) and resolves that in programFolder
// (resolveProgram): what startScript does first, on every platform. False
// with the reason in *error, naming the script or the program.
bool readScript(const std::string& scriptPath, const std::string& programFolder, ScriptCommand* command,
                std::string* programPath, std::string* error);

// The platform's own: what follows a program's name in its file (none on
// POSIX, ".exe" on Windows), what joins a folder and a name, and whether a
// path names a program file that can be run.
extern const char kExecutableSuffix[];
extern const char kFolderSeparator[];
bool isProgramFile(const std::string& path);

// One started script: the program and its console. Defined per platform.
struct ScriptSession;

// Reads the script at scriptPath, parses it (parseScript), resolves its
// program in programFolder (resolveProgram) and starts that program directly,
// without a shell, asynchronously: in the current working directory, with its
// standard input read from the script's FILE (opened relative to the working
// directory) and a new console of its own, on which it prints and from which
// it reads key presses. FILE is opened once: it must hold exactly
// `expectedInput`, what meldpanel wrote into it, and that open file is what
// the program reads, so a file put at the name after the check changes
// nothing. Returns once the program runs; nothing waits for it.
// Returns nullptr with the reason in *error (naming the file or the program)
// when the script cannot be read or is refused, the program is not found, the
// input file cannot be opened or does not hold what was written, or the
// program cannot be started; then nothing has started. The caller ends a
// session with endScriptSession.
ScriptSession* startScript(const std::string& scriptPath, const std::string& programFolder,
                           const std::string& expectedInput, std::string* error);

// Checks that the open file holds exactly `expected` from its start to its
// end and moves back to its start. False with the reason (naming `name`)
// when it holds anything else or cannot be read.
bool holdsExactly(FILE* file, const std::string& name, const std::string& expected, std::string* error);

// Types `keys` into the console's input, one byte after the other, each
// written before the next, as if a user typed them there; Enter is "\r".
// Keys go to this console alone, never to another window. False with the
// reason in *error when the console no longer takes input.
bool typeIntoConsole(ScriptSession* session, const std::string& keys, std::string* error);

// What an event loop waits on to learn that the console has output to read
// or has closed. POSIX: a file descriptor that polls readable (for a
// QSocketNotifier of type Read). Windows: an event HANDLE that is signalled
// (for a QWinEventNotifier).
intptr_t consoleWaitHandle(const ScriptSession* session);

// Reads what the program printed, without blocking, as the raw bytes of the
// console (line ends as the console gives them, "\r\n" on both platforms).
// Returns the number of bytes put into buffer; 0 when nothing is there now;
// -1 once the console has closed: the program has ended and everything it
// printed has been read.
long readConsoleOutput(ScriptSession* session, char* buffer, size_t size);

// Collects the program's end without blocking. True once it has ended, with
// *exitStatus set to its exit status (-1 when it was ended by a signal or
// the status is unknown); false while it still runs.
bool programEnded(ScriptSession* session, int* exitStatus);

// Closes the console and frees the session. A program still running loses
// its console and is ended; it is collected so that nothing is left behind.
void endScriptSession(ScriptSession* session);
