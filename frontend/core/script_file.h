// The hand-off files read back before the start (script_start.h starts
// what they name): the one-line command script that meldpanel writes
// ("PROGRAM < FILE"), its program found in the program's own folder, and
// the check that FILE holds what meldpanel wrote there.
//
// Only the program's own folder is trusted: the program named in a script is
// looked up in the folder given as programFolder (the folder of the running
// meldpanel executable), never in the working directory or the search path,
// so a program file placed among the user's waypoint files does not run. And
// the only program a script may name is navmeld: a script that was changed
// after meldpanel wrote it cannot start any other program of that folder.
// The script and its input file must be regular files; a FIFO or device at
// either name is refused, never waited on.
#pragma once

#include <cstdio>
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
// dropped, the platform's own executable suffix is added (program_folder.h),
// and the result must be an existing executable file in programFolder. On
// success *path is programFolder joined with that name.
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

// Checks that the open file holds exactly `expected` from its start to its
// end and moves back to its start. False with the reason (naming `name`)
// when it holds anything else or cannot be read.
bool holdsExactly(FILE* file, const std::string& name, const std::string& expected, std::string* error);
