// A console window of meldpanel on Windows: a read-only multi-line edit
// control that shows what the started navmeld prints and the end line, its
// long lines wrapped, opened minimized, and left open after the program
// ends. It is the view of
// one ConsoleCore (console_core.h); closing it ends the session.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class ConsoleCore;

extern const wchar_t kConsoleWindowClass[];  // L"meldpanel console"
const int kConsoleText = 200;             // ID of the edit control

bool registerConsoleWindowClass(HINSTANCE instance);

// The system's DPI (96 when it cannot be read), by which meldpanel's
// windows scale.
int systemDpi();

// Opens the window for `console`, minimized, without taking the focus from
// the main window `mainWindow`: a top-level window with a task bar button of
// its own, beside the main window where the screen has room, else never
// over `keepVisible` (its list and its status panel, in screen pixels;
// placeConsole).
// The `index`-th console of the run sits a step down and right of the one
// before; none is larger than the screen's free area or reaches out of it.
HWND openConsoleWindow(std::unique_ptr<ConsoleCore> console, int index, HWND mainWindow,
                       const std::vector<RECT>& keepVisible);

// Closes every console window of this program (when the main window goes).
void closeConsoleWindows();
