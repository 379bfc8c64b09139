// The folder of meldpanel's own programs, the only one where it looks for
// navmeld, and what names a program there, per platform
// (program_folder_posix.cpp, program_folder_win32.cpp).
#pragma once

#include <string>

// The folder of the running program.
std::string executableFolder();

// What follows a program's name in its file (none on POSIX, ".exe" on
// Windows), and what joins a folder and a name.
extern const char kExecutableSuffix[];
extern const char kFolderSeparator[];

// True when `path` names a program file that can be run: a plain file,
// with an execute permission on POSIX.
bool isProgramFile(const std::string& path);
