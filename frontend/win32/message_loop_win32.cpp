#include "message_loop_win32.h"

#include <algorithm>
#include <vector>

#include "main_window_win32.h"

namespace {

struct Wait {
  HANDLE handle;
  HWND window;
  UINT message;
};

std::vector<Wait> waits;

// Tells the windows of every signalled handle, each once.
void serviceWaits() {
  std::vector<Wait> now = waits;  // a window may add or remove waits
  for (const Wait& wait : now) {
    bool stillWaiting = false;
    for (const Wait& w : waits) stillWaiting = stillWaiting || w.handle == wait.handle;
    if (stillWaiting && WaitForSingleObject(wait.handle, 0) == WAIT_OBJECT_0)
      SendMessageW(wait.window, wait.message, 0, reinterpret_cast<LPARAM>(wait.handle));
  }
}

// Waits for a message, a handle or the time; false when WM_QUIT came.
bool runOnce(DWORD milliseconds, int* exitCode) {
  std::vector<HANDLE> handles;
  for (const Wait& wait : waits) handles.push_back(wait.handle);
  // MsgWaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS - 1 handles.
  if (handles.size() > MAXIMUM_WAIT_OBJECTS - 1) handles.resize(MAXIMUM_WAIT_OBJECTS - 1);
  DWORD woken = MsgWaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE, milliseconds, QS_ALLINPUT);
  if (woken < WAIT_OBJECT_0 + handles.size()) serviceWaits();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      *exitCode = int(msg.wParam);
      return false;
    }
    dispatchMessage(&msg);
  }
  // Handles beyond the first MAXIMUM_WAIT_OBJECTS - 1 are looked at here.
  if (waits.size() > handles.size()) serviceWaits();
  return true;
}

}  // namespace

void addWait(HANDLE handle, HWND window, UINT message) { waits.push_back({handle, window, message}); }

void removeWait(HANDLE handle) {
  waits.erase(std::remove_if(waits.begin(), waits.end(), [&](const Wait& w) { return w.handle == handle; }),
              waits.end());
}

void dispatchMessage(MSG* msg) {
  if (translateMainWindowMessage(msg)) return;
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

int runMessageLoop() {
  int exitCode = 0;
  while (runOnce(INFINITE, &exitCode)) {
  }
  return exitCode;
}

bool runMessagesFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  int exitCode = 0;
  for (;;) {
    DWORD spent = GetTickCount() - start;
    if (spent >= milliseconds) return true;
    if (!runOnce(milliseconds - spent, &exitCode)) {
      PostQuitMessage(exitCode);
      return false;
    }
  }
}
