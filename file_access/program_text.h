// What a program prints for --help and --version. That text is the whole
// result of the run, so a write of it that fails (a full disk, a closed
// pipe) is an error, said on standard error.
#pragma once

#include <string>

// Prints `text` on standard output. Returns the exit status: 0, or 1 when
// the text could not be written, with "PROGRAM: cannot write to standard
// output" on standard error.
int printProgramText(const std::string& text, const char* program);
