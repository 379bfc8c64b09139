// meldpanel's window on Windows, in the Win32 API: the frames, the two
// options, Combine, the file list, the seven status labels, the Folder
// button and the Picture button, laid out in twips and scaled with the system's DPI. It is a view
// of MeldpanelCore (main_window_core.h): its window procedure turns the
// controls' events into the core's handlers, and the core changes the
// controls through the view. It talks to Windows in wide characters, so
// that folders and files named in any language show and open.
#pragma once

#include <windows.h>

#include <string>

// The controls' IDs, in tab order (the order in which they are made).
// Tests and tools find the controls by these (GetDlgItem).
enum MainWindowControl {
  kFrmSetup1 = 100,
  kFrmStatus = 101,
  kFilFiles = 102,
  kOptAllies = 103,
  kCmdCombine = 104,
  kOptAxis = 105,
  kLblLabel1 = 110,  // 110 to 116: lblLabel1(0) to lblLabel1(6)
  kCmdFolder = 120,  // after all the others in tab order
  kCmdPicture = 121,  // after the Folder button
};

extern const wchar_t kMainWindowClass[];  // L"meldpanel"
extern const char kMainWindowTitle[];     // "navmeld GUI v1.0"

// Registers the window classes of the main window and the console window.
bool registerMeldpanelClasses(HINSTANCE instance);

// Makes the main window, opens it on `startTarget` (the folder or .wpt file
// of the command line, UTF-8; empty for the working folder) and shows it.
// It handles its keys itself, through the message loop's translator
// (message_loop_win32.h). Closing it ends the message loop. Its status
// labels are named for screen readers through `labelReading` (null: the
// system's annotations, annotatedLabelReading()).
class LabelReading;
HWND createMainWindow(HINSTANCE instance, int showCommand, const std::string& startTarget = std::string(),
                      LabelReading* labelReading = nullptr);

// Pixels for twips at the system's DPI (15 twips a pixel at 96 dpi).
int twipsToPixels(int twips);
