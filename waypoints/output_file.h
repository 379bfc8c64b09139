// Creating a file under a temporary name beside the name it will have, and
// putting it in place over any file of that name once it is complete, so that
// a failed write never destroys an earlier file.
#pragma once

#include <cstdio>
#include <string>

// Creates a new, empty file in the folder of `finalName` for binary writing
// and stores its name in *tempName; null when none can be created.
FILE* createFileBeside(const std::string& finalName, std::string* tempName);

// Renames `from` to `to`, replacing a file of that name.
bool replaceFile(const std::string& from, const std::string& to);
