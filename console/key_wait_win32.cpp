#include "key_wait.h"

#include <conio.h>
#include <windows.h>

void waitForKeyPress() {
  // _getch reads the console's own keyboard input, whatever standard input
  // is redirected from; without a console there is nobody to wait for.
  HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  CloseHandle(input);
  _getch();
}

// _getch changes nothing that outlives the program.
void restoreTerminal() {}

bool aloneOnConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}
