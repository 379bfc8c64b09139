// Creating a file under a temporary name beside the name it will have, and
// putting it in place over any file of that name once it is complete, so that
// a failed write never destroys an earlier file. Whatever stands at the final
// name (a file, a symbolic link, a FIFO) is replaced, never written through.
#pragma once

#include <cstdio>
#include <string>

// Creates a new, empty file in the folder of `finalName` for binary writing
// and stores its name in *tempName; null when none can be created. The file
// is the pending temporary file until replaceFile or removeTempFile.
FILE* createFileBeside(const std::string& finalName, std::string* tempName);

// Renames `from` to `to`, replacing a file of that name.
bool replaceFile(const std::string& from, const std::string& to);

// Removes a temporary file that will not be put in place.
void removeTempFile(const std::string& tempName);

// Removes the pending temporary file, if there is one. Async-signal-safe: a
// handler of a signal that ends the program calls it, so that a write cut
// short leaves nothing behind.
void removePendingTempFile();
