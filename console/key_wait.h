// Waiting for one key press on the console itself, not on standard input,
// so that a redirected standard input does not answer it.
#pragma once

// Reads one key from the console without echo. Returns at once when the
// process has no console.
void waitForKeyPress();

// Puts the terminal back as it was before the key wait changed it; nothing
// when the wait is not under way. Async-signal-safe, for a signal that ends
// the program during the wait.
void restoreTerminal();

// True when the process is the only one on its console: Windows made that
// console for it, as for a program started from Explorer, and closes it as
// soon as the program ends. False without a console, and on POSIX systems,
// where a terminal outlives the programs started in it.
bool aloneOnConsole();
