// Times meldpanel.exe's file list on Windows with a large folder: opening
// the window on a folder of N matching files (the Load fills the list),
// switching the option (the list filled anew with the other side's N
// files), and a file added while the window is open (from the folder's
// change notification to the list showing it); the folder's listing alone
// (the core's listMatchingFiles) beside them. Run on a display, in a
// folder that holds N files NAME_axis.wpt, N files NAME_allies.wpt and
// others:
//   meldpanel_list_bench FOLDER N
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "folder_files.h"
#include "main_window_core.h"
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

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: meldpanel_list_bench FOLDER N\n");
    return 2;
  }
  // The folder is made beforehand (bench/run.sh): making tens of thousands
  // of files from a Windows program under Wine takes minutes.
  const std::string folder = argv[1];
  const int count = std::atoi(argv[2]);
  if (!SetCurrentDirectoryA(folder.c_str())) {
    std::fprintf(stderr, "meldpanel_list_bench: cannot go to %s\n", folder.c_str());
    return 1;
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
  for (int round = 0; round < 5; ++round) DeleteFileA(("new" + std::to_string(round) + "_axis.wpt").c_str());

  std::printf("meldpanel.exe file list, %d matching files, milliseconds:\n", count);
  std::printf("  read and match the folder (median of 5)    %8.1f\n", median(reads) * 1000);
  std::printf("  open the window (Load fills the list)      %8.1f\n", opened * 1000);
  std::printf("  switch the option (median of 10)           %8.1f\n", median(switches) * 1000);
  std::printf("  switch the option, per entry (microseconds) %7.2f\n", median(switches) * 1e6 / count);
  std::printf("  file added until listed (median of 5)      %8.1f\n", median(events) * 1000);
  return 0;
}
