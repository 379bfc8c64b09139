#include "message_loop_win32.h"

#include <algorithm>
#include <vector>

namespace {

struct Wait {
  HANDLE handle;
  HWND window;
  UINT message;
};

std::vector<Wait> waits;

struct Translator {
  HWND window;
  MessageTranslator translate;
};

std::vector<Translator> translators;

// Hands one message to its window: the translator of the window it belongs
// to first, then the window procedure.
void dispatchMessage(MSG* msg) {
  HWND root = msg->hwnd ? GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
  MessageTranslator translate = nullptr;  // called after the search: it may remove itself
  for (const Translator& t : translators)
    if (root && t.window == root) translate = t.translate;
  if (translate && translate(root, msg)) return;
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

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

void addMessageTranslator(HWND window, MessageTranslator translate) { translators.push_back({window, translate}); }

void removeMessageTranslator(HWND window) {
  translators.erase(std::remove_if(translators.begin(), translators.end(),
                                   [&](const Translator& t) { return t.window == window; }),
                    translators.end());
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
