// Times meldpanel.exe's file list on Windows with a large folder: opening
// the window on a folder of N matching files (the Load fills the list),
// switching the option (the list filled anew with the other side's N
// files), and a file added while the window is open (from the folder's
// change notification to the list showing it). Run on a display:
//   meldpanel_list_bench [N]   (default 10000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "meldpanel_core.h"
#include "message_loop_win32.h"

namespace {

double now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool touch(const std::string& name) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

LRESULT entries(HWND window) { return SendMessageA(GetDlgItem(window, kFilFiles), LB_GETCOUNT, 0, 0); }

void removeFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + entry.cFileName).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string folder = std::string(base) + "meldpanel-list-bench-" + std::to_string(GetCurrentProcessId());
  if (!CreateDirectoryA(folder.c_str(), nullptr) || !SetCurrentDirectoryA(folder.c_str())) {
    std::fprintf(stderr, "meldpanel_list_bench: cannot make %s\n", folder.c_str());
    return 1;
  }
  // N files for each side, names in no sorted order on disk.
  for (int i = 0; i < count; ++i) {
    int k = int((unsigned(i) * 7919u) % unsigned(count));
    char name[64];
    std::snprintf(name, sizeof name, "map%05d_axis.wpt", k);
    touch(name);
    std::snprintf(name, sizeof name, "map%05d_allies.wpt", k);
    touch(name);
  }

  std::vector<double> reads;
  for (int round = 0; round < 5; ++round) {
    std::vector<std::string> names;
    std::string error;
    double t = now();
    listMatchingFiles(folder, "*axis*.wpt", &names, &error);
    reads.push_back(now() - t);
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  registerMeldpanelClasses(instance);
  double start = now();
  HWND window = createMainWindow(instance, SW_SHOWNORMAL);
  double opened = now() - start;
  if (!window || entries(window) != count) {
    std::fprintf(stderr, "meldpanel_list_bench: the list holds %ld entries, not %d\n", long(entries(window)), count);
    return 1;
  }
  runMessagesFor(200);

  std::vector<double> switches, events;
  HWND sides[2] = {GetDlgItem(window, kOptAllies), GetDlgItem(window, kOptAxis)};
  for (int round = 0; round < 10; ++round) {
    start = now();
    SendMessageA(sides[round % 2], BM_CLICK, 0, 0);
    switches.push_back(now() - start);
    runMessagesFor(20);
  }
  // Axis is selected again; each new Axis file should show.
  for (int round = 0; round < 5; ++round) {
    LRESULT before = entries(window);
    char name[64];
    std::snprintf(name, sizeof name, "new%d_axis.wpt", round);
    start = now();
    touch(name);
    while (entries(window) == before && now() - start < 10) runMessagesFor(1);
    events.push_back(now() - start);
    runMessagesFor(100);
  }
  DestroyWindow(window);
  SetCurrentDirectoryA(base);
  removeFolder(folder);

  std::printf("meldpanel.exe file list, %d matching files of %d in the folder, milliseconds:\n", count, 2 * count);
  std::printf("  read and match the folder (median of 5)    %8.1f\n", median(reads) * 1000);
  std::printf("  open the window (Load fills the list)      %8.1f\n", opened * 1000);
  std::printf("  switch the option (median of 10)           %8.1f\n", median(switches) * 1000);
  std::printf("  file added until listed (median of 5)      %8.1f\n", median(events) * 1000);
  return 0;
}
