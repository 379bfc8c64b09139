// The arguments a program is started with, as navmeld and wptview hold
// names: the system's bytes on POSIX systems; on Windows the wide command
// line (GetCommandLineW, CommandLineToArgvW) in the ANSI code page, or in
// UTF-8 for a program that is bound to no code page, which the programs'
// files are opened in through the wide functions.
#pragma once

#include <string>
#include <vector>

// How a program holds names on Windows: navmeld in the ANSI code page, the
// bytes that meldpanel hands it and that its console shows; wptview in
// UTF-8, so that it reads every name Windows has.
enum class NameBytes { kCodePage, kUtf8 };

// The arguments after the program's name. On Windows each is taken only in
// its exact form: a letter that the code page lacks has no "best fit"
// stand-in, which would open another file ("ā" as "a") or another folder
// ("∕" as "\"). False when an argument has none, with "PROGRAM: NAME: the
// name has letters that the system's code page lacks; PROGRAM cannot open
// it" on standard error, the missing letters shown as '?'. In UTF-8 every
// letter has its form; only a name that holds half of a surrogate pair,
// which no letter is, is refused so ("PROGRAM: NAME: the name holds half of
// a UTF-16 surrogate pair; PROGRAM cannot open it"). The names that the
// program opens later are taken as its arguments are (wide_path.h). That
// message, without "PROGRAM: " in front and the line end, is also in
// *refusal when it is given, for a program that shows it elsewhere too.
bool programArguments(int argc, char** argv, const char* program, std::vector<std::string>* arguments,
                      NameBytes names = NameBytes::kCodePage, std::string* refusal = nullptr);

#ifdef _WIN32
// The words of the wide command line after the program's name, as the user
// typed them.
std::vector<std::wstring> wideProgramArguments();
#endif
