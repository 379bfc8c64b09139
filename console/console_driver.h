// The console dialogue of navmeld: ask for two waypoint files, merge them
// into one and write the result, then wait for a key press.
#pragma once

#include <cstdio>
#include <string>

// Reads one whitespace-delimited word, whatever its length. False when the
// input ends before a word starts.
bool readWord(FILE* in, std::string* word);

// The result's file name, without extension, for a map name: the map name
// followed by "combined", with every character that could lead out of the
// working directory or is not allowed in a file name replaced by '_'.
std::string resultName(const char* mapname);

// Runs one merge with names from `in`. Returns the process exit status:
// 0 when both files were loaded and the result was written, 1 otherwise.
int runConsoleMerge(FILE* in);
