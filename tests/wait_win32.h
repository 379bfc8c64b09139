// Waiting in the Windows tests for something another program or window
// does, within a patience.
#pragma once

#include <windows.h>

#include <functional>

#include "test_support.h"

// Waits for `done`, answering the messages that come to this thread
// meanwhile: the window system asks the threads that took part in
// activation (a test that sends input and raises windows) as windows come
// and go, and would otherwise wait on it. False when `milliseconds` passed
// first.
inline bool waitFor(const std::function<bool()>& done, DWORD milliseconds = kPatienceMs) {
  for (DWORD start = GetTickCount(); !done();) {
    if (GetTickCount() - start > milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}
