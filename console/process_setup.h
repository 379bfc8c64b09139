// What navmeld makes sure of before it opens any file: that standard input,
// output and error are open, so that no file it opens takes one of their
// numbers, and that a signal never leaves a half-written temporary file or
// a changed terminal behind.
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that is closed.
// On POSIX systems also: a closed pipe or an exceeded file size makes writes
// fail instead of ending the program (SIGPIPE and SIGXFSZ are ignored), and
// SIGINT, SIGTERM and SIGHUP remove the pending temporary file, restore the
// terminal if the key wait changed it, and end the program by the same
// signal. Returns false when a closed descriptor cannot be filled.
bool prepareProcess();
