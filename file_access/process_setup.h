// What every program that writes files makes sure of before it opens any:
// that standard input, output and error are open, so that no file it opens
// takes one of their numbers, and that however it is ended it leaves no
// temporary file and no changed terminal behind.
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that is closed.
// On POSIX systems also: a closed pipe or an exceeded file size makes writes
// fail instead of ending the program (SIGPIPE and SIGXFSZ are ignored), and
// each signal that ends a program on request (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM and the others of that kind) removes the pending temporary file,
// calls `beforeEnding` when given (it must be async-signal-safe), and ends
// the program by that same signal. Signals the caller ignores stay ignored.
// On Windows a file being written is deleted by the system when the program
// ends early (output_file.h), so nothing more is needed there. Returns false
// when a closed descriptor cannot be filled.
bool prepareProcess(void (*beforeEnding)() = nullptr);

#ifndef _WIN32
#include <signal.h>

// The signals prepareProcess ignores; a program started from here gets them
// back as the system's default.
inline constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
#endif
