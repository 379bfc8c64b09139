// The console dialogue of navmeld: ask for two waypoint files, merge them
// into one and write the result, then wait for a key press; and the same
// merge as a command, of two files named on the command line.
#pragma once

#include <cstdio>
#include <string>

#include "name_rules.h"
#include "waypoint_store.h"

// Reads one whitespace-delimited word (isNameSpace) of at most kMaxNameLength
// bytes. False when the input ends before a word starts, or more than
// kMaxNameLength bytes of white space come first. A word that reaches the bound, or holds a NUL
// byte, is not read whole: it is cut there (the NUL not kept), *cut is set,
// and nothing after it is read.
bool readWord(FILE* in, std::string* word, bool* cut);

// Runs one merge with names from `in`, in `store`, which the program
// started empty (the first load fills it from the start). Returns the process exit status, a
// MergeStatus (merge_status.h): kMerged, kFirstFileAlone when the second
// file was refused and the result holds the first alone, else
// kNothingWritten.
int runConsoleMerge(WaypointStore& store, FILE* in);

// The same merge of the two files named, as a command: the same messages
// and result, without the prompts and the key wait. The same exit status.
int runCommandMerge(WaypointStore& store, const std::string& first, const std::string& second);
