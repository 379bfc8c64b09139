// meldpanel's event loop on Windows: window messages, and kernel objects
// (the consoles' output events, the folder's change notification) that
// windows ask to be told about.
#pragma once

#include <windows.h>

// While `handle` is signalled, `window` gets `message` (wParam 0, lParam
// the handle), sent from the loop; the window resets or removes the wait.
void addWait(HANDLE handle, HWND window, UINT message);
void removeWait(HANDLE handle);

// Hands one message to the windows: the main window's keyboard handling
// first (Tab, Enter, arrows), then the window procedure.
void dispatchMessage(MSG* msg);

// Runs until WM_QUIT; returns its exit code.
int runMessageLoop();

// Runs messages and waits for up to `milliseconds`, or until WM_QUIT (then
// false, and the quit message is posted again for the outer loop).
bool runMessagesFor(DWORD milliseconds);
