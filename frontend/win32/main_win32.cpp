// meldpanel on Windows: picks an Axis and an Allies waypoint file of a
// folder and hands them to navmeld.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "main_window_win32.h"
#include "message_loop_win32.h"
#include "program_arguments.h"
#include "wide_text_win32.h"

namespace {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> arguments() {
  std::vector<std::string> list;
  for (const std::wstring& word : wideProgramArguments()) list.push_back(fromWide(word));
  return list;
}

// Writes text where the one who started meldpanel reads it: its standard
// output or error when redirected, else the console of the command prompt
// it was started from, else a message box (a windowed program has no
// console of its own). False when the write failed.
bool tell(const std::string& text, DWORD standardHandle) {
  HANDLE out = GetStdHandle(standardHandle);
  const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    DWORD written = 0;
    return WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  }
  std::wstring wide = toWide(text);
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    const bool told = console != INVALID_HANDLE_VALUE && WriteConsoleW(console, wide.data(), DWORD(wide.size()),
                                                                       &written, nullptr);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (told) return true;
  }
  MessageBoxW(nullptr, wide.c_str(), L"meldpanel", MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  const CommandLine line = parseCommandLine(arguments());
  const int answered = answerSharedAction(line, meldpanelTexts(), [](const std::string& text, bool usageError) {
    return tell(text, usageError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  });
  if (answered >= 0) return answered;
  // The folder chooser is a COM object, used from this one thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (!registerMeldpanelClasses(instance) || !createMainWindow(instance, showCommand, line.target)) {
    MessageBoxW(nullptr, L"meldpanel cannot open its window.", toWide(kMainWindowTitle).c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
  const int status = runMessageLoop();
  CoUninitialize();
  return status;
}
