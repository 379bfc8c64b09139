// Writing a file whole or not at all, for every file the programs write.
//
// The new file is made in the folder of its final name: on Linux without any
// name (O_TMPFILE), given one only when it is complete; where the file system
// does not allow that, or Linux cannot link a nameless file into a folder
// (neither /proc nor the right to link a file by its descriptor), and on
// Windows, under a short name of its own (".PID-N.tmp", so a valid final
// name never makes it too long). On Windows the system deletes it when the
// program ends before it is in place. Once every byte is written it is
// flushed to the disk, and only then put in place over whatever stands at
// the final name (a file, a symbolic link, a FIFO), which is replaced, never
// written through; on POSIX systems the folder is flushed after that, so the
// new name survives a power cut as well. A write that fails, or a program
// that is ended in the middle, leaves an earlier file of that name as it was
// and no new file behind. A folder that cannot be flushed after the rename
// leaves the new file in place: that is told as written, with a warning.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// What became of a write.
enum class WriteOutcome {
  kNotWritten,         // nothing of the new file is left; an earlier file is as it was
  kWritten,            // in place and flushed to the disk
  kWrittenNotFlushed,  // in place, but its folder could not be flushed: a power cut may lose it
};

// Writes the file `finalName`. `writeBody` gets the new file, open for binary
// writing, and returns false when it could not write all of it, with errno
// (and on Windows _doserrno) as the failed write of the C library left it.
// The file is then flushed, checked, closed and put in place. kNotWritten,
// with the reason in *error (the system's text, such as "No space left on
// device"), when the file could not be created (writeBody is then not
// called), written, flushed or put in place; nothing is then left of the new
// file. kWrittenNotFlushed, with the reason in *error, when the file stands
// in place but its folder could not be flushed after the rename.
WriteOutcome writeFileReplacing(const std::string& finalName, const std::function<bool(FILE*)>& writeBody,
                                std::string* error);

// What the programs print for kWrittenNotFlushed, without a line end:
// "WARNING: NAME was written, but its folder could not be flushed to the disk
// (REASON); a power cut may still lose it!"
std::string notFlushedWarning(const std::string& name, const std::string& reason);

// Removes the named temporary file of a write in progress, if there is one.
// Async-signal-safe: the handler of a signal that ends the program calls it.
void removePendingTempFile();

// How a write makes its new file: as the system allows, which is what the
// programs ask for; or, for tests, nameless but as if /proc were missing, or
// always under a temporary name, as on file systems without nameless files.
// Windows files always have a name.
enum class NewFileWay { kAsTheSystemAllows, kWithoutProc, kNamed };

// writeFileReplacing with the new file made as `way` says.
WriteOutcome writeFileReplacing(NewFileWay way, const std::string& finalName,
                                const std::function<bool(FILE*)>& writeBody, std::string* error);
