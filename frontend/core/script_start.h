// Starting the script that meldpanel wrote, a platform half each
// (script_start_posix.cpp runs the program on a pseudo-terminal,
// script_start_win32.cpp on a console without a window), with no command
// interpreter involved: what the real launcher's startScript does.
#pragma once

#include <memory>
#include <string>

#include "console_session.h"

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

// startScript's two steps. checkScript reads the script, finds its program
// and checks its input file; false with the reason when startScript would
// refuse. startCheckedScript starts the program on the bytes checked,
// whatever stands at the input file's name by then.
bool checkScript(const std::string& scriptPath, const std::string& programFolder, const std::string& expectedInput,
                 CheckedScript* checked, std::string* error);
std::unique_ptr<ConsoleSession> startCheckedScript(const CheckedScript& script, std::string* error);
