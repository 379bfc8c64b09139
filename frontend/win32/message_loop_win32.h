// meldpanel's event loop on Windows: window messages, and kernel objects
// (the consoles' output events, the folder's change notification) that
// windows ask to be told about. A window that handles keys as a dialog does
// registers itself, so that the loop knows no window of its own.
#pragma once

#include <windows.h>

// While `handle` is signalled, `window` gets `message` (wParam 0, lParam
// the handle), sent from the loop; the window resets or removes the wait.
void addWait(HANDLE handle, HWND window, UINT message);
void removeWait(HANDLE handle);

// Each message for `window` or a control on it goes to `translate` first
// (with `window`), and on to the window procedure only when that returns
// false: for keys that a window handles itself (Tab, Enter, arrows).
using MessageTranslator = bool (*)(HWND window, MSG* msg);
void addMessageTranslator(HWND window, MessageTranslator translate);
void removeMessageTranslator(HWND window);

// Runs until WM_QUIT; returns its exit code.
int runMessageLoop();

// Runs messages and waits for up to `milliseconds`, or until WM_QUIT (then
// false, and the quit message is posted again for the outer loop).
bool runMessagesFor(DWORD milliseconds);
