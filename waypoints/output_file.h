// Writing a file whole or not at all, for every file the programs write.
//
// The new file is made in the folder of its final name: on Linux without any
// name (O_TMPFILE), given one only when it is complete; where the file system
// does not allow that, and on Windows, under a short name of its own
// (".PID-N.tmp", so a valid final name never makes it too long). On Windows
// the system deletes it when the program ends before it is in place. Once
// every byte is written it is put in place over whatever stands at the final
// name (a file, a symbolic link, a FIFO), which is replaced, never written
// through. A write that fails, or a program that is ended in the middle,
// leaves an earlier file of that name as it was and no new file behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Writes the file `finalName`. `writeBody` gets the new file, open for binary
// writing, and returns false when it could not write all of it. The file is
// then flushed, checked, closed and put in place. Returns false, with the
// reason in *error, when the file could not be created (writeBody is then not
// called), written or put in place; nothing is then left of the new file.
bool writeFileReplacing(const std::string& finalName, const std::function<bool(FILE*)>& writeBody,
                        std::string* error);

// Removes the named temporary file of a write in progress, if there is one.
// Async-signal-safe: the handler of a signal that ends the program calls it.
void removePendingTempFile();

// Makes later writes use a named temporary file even where the system could
// make it nameless, as on file systems that cannot; for tests.
void setNamelessFilesAllowed(bool allowed);
