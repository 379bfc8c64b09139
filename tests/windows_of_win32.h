// Finding another program's windows in the Windows tests.
#pragma once

#include <windows.h>

#include <vector>

// What a search of the windows gathers: those of `process` (0: any) of
// the class `className`.
struct FoundWindows {
  DWORD process;
  const wchar_t* className;
  std::vector<HWND> windows;
};

// The top-level windows of `process` of the class `className`, in the
// system's order.
inline std::vector<HWND> findWindowsOf(DWORD process, const wchar_t* className) {
  FoundWindows found = {process, className, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<FoundWindows*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64];
        if (owner == f->process && GetClassNameW(window, name, 64) && lstrcmpW(name, f->className) == 0)
          f->windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// The first of them; null when there is none.
inline HWND findWindowOf(DWORD process, const wchar_t* className) {
  const std::vector<HWND> windows = findWindowsOf(process, className);
  return windows.empty() ? nullptr : windows.front();
}
