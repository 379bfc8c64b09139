// Waiting for one key press on the console itself, not on standard input,
// so that a redirected standard input does not answer it.
#pragma once

// Reads one key from the console without echo. Returns at once when the
// process has no console.
void waitForKeyPress();
