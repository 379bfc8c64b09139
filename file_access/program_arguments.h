// The arguments a program is started with, as navmeld and wptview hold
// names: the system's bytes on POSIX systems; on Windows the wide command
// line (GetCommandLineW, CommandLineToArgvW) in the ANSI code page, which
// the programs' files are opened in through the wide functions.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name. On Windows each is taken only in
// its exact form: a letter that the code page lacks has no "best fit"
// stand-in, which would open another file ("ā" as "a") or another folder
// ("∕" as "\"). False when an argument has none, with "PROGRAM: NAME: the
// name has letters that the system's code page lacks; PROGRAM cannot open
// it" on standard error, the missing letters shown as '?'.
bool programArguments(int argc, char** argv, const char* program, std::vector<std::string>* arguments);

#ifdef _WIN32
// The words of the wide command line after the program's name, as the user
// typed them.
std::vector<std::wstring> wideProgramArguments();
#endif
