// meldpanel on Windows: picks an Axis and an Allies waypoint file of the
// working folder and hands them to navmeld.
#include <windows.h>

#include "main_window_win32.h"
#include "message_loop_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  if (!registerMeldpanelClasses(instance) || !createMainWindow(instance, showCommand)) {
    MessageBoxA(nullptr, "meldpanel cannot open its window.", kMainWindowTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  return runMessageLoop();
}
