// The two files through which meldpanel hands a merge to navmeld, written
// into the working directory: "input.txt", the answers to navmeld's two
// prompts, and "runme.bat", the one-line script that runs navmeld on it.
#pragma once

#include <string>

extern const char kInputFileName[];   // "input.txt"
extern const char kScriptFileName[];  // "runme.bat"

// "input.txt": the Axis name (navmeld loads it first, so its map name names
// the result), the Allies name, and one space that nothing reads; every line
// ended by carriage return and line feed. The names are taken as they are,
// as the bytes of the file names that navmeld will open.
std::string inputFileText(const std::string& axisFile, const std::string& alliesFile);

// "runme.bat": "navmeld.exe < input.txt" and a line end.
std::string scriptFileText();

// Creates or replaces the file `path` with exactly `bytes`: written under a
// new name beside it and renamed over it when complete, so whatever stood at
// the name (a file, a symbolic link, a FIFO) is replaced and nothing is
// written anywhere else. False, with the reason in *error, when it cannot be
// written; then nothing has changed.
bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* error);
