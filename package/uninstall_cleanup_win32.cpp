// The uninstaller's last step, which it cannot take itself: Windows deletes
// no running program, so the program folder's uninstall.exe, and with it
// the folder, can only go once the uninstaller has ended. The uninstaller
// carries this program, writes it into a file of %TEMP% opened to be
// deleted when its last handle closes, and starts it, handing on that
// handle and more:
//   uninstall_cleanup.exe PROCESS FILE [FOLDER...]
// PROCESS is the uninstaller's process, FILE its uninstall.exe, and the
// FOLDERs the program folder and those of its parents that the installer
// made, innermost first, each a handle number this program inherited. It
// waits for PROCESS to end, then deletes FILE, then each FOLDER while they
// are empty, each through its handle, opened anew for deleting: no name,
// which a link could lead elsewhere meanwhile, is used. Its own file goes
// when it ends. Its exit status is 0 when it deleted all it was given, 1
// when not, 2 for a wrong command line.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

// The handle whose number is `text`, or nullptr.
HANDLE handleOf(const wchar_t* text) {
  wchar_t* end = nullptr;
  const unsigned long long number = std::wcstoull(text, &end, 10);
  return end != text && *end == 0 ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(number)) : nullptr;
}

// Deletes the file or folder that `handle` stands for (and closes the
// handle): the handle is opened anew for deleting, which the one given
// could not be while the uninstaller held its own program open.
bool deleteByHandle(HANDLE handle, DWORD flags) {
  HANDLE deleting = ReOpenFile(handle, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, flags);
  CloseHandle(handle);
  if (deleting == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool deleted = SetFileInformationByHandle(deleting, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  // The file is gone once the last handle to it closes.
  CloseHandle(deleting);
  return deleted;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words || count < 3) return 2;
  HANDLE handles[64];
  const int handleCount = count - 1 < 64 ? count - 1 : 64;
  for (int i = 0; i < handleCount; ++i) handles[i] = handleOf(words[i + 1]);
  LocalFree(words);
  for (int i = 0; i < handleCount; ++i)
    if (!handles[i]) return 2;
  WaitForSingleObject(handles[0], INFINITE);
  CloseHandle(handles[0]);
  if (!deleteByHandle(handles[1], 0)) return 1;
  // A folder that is not empty stays, and so do those around it.
  for (int i = 2; i < handleCount; ++i)
    if (!deleteByHandle(handles[i], FILE_FLAG_BACKUP_SEMANTICS)) return 1;
  return 0;
}
