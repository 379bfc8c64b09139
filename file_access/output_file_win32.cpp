#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system_error.h"
#include "wide_path.h"

namespace {

// ".PID-N.tmp" in the folder of `finalName`.
std::wstring tempName(const std::wstring& finalName, int attempt) {
  size_t slash = finalName.find_last_of(L"/\\");
  std::wstring folder = slash == std::wstring::npos ? L"" : finalName.substr(0, slash + 1);
  return folder + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
}

// Marks the file to be deleted when its last handle is closed, which the
// system does for a program that ends in any way, or clears that mark.
bool setDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renames the open file to `to`, replacing a file of that name: through the
// handle, so that the file never stands anywhere under a name of its own
// without the mark that deletes it.
bool renameOver(HANDLE file, const std::wstring& to) {
  DWORD length = GetFullPathNameW(to.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(to.c_str(), length, &full[0], nullptr);
  if (length == 0 || length >= full.size()) return false;
  full.resize(length);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = DWORD(full.size() * sizeof(wchar_t));
  full.copy(rename->FileName, full.size());
  return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size())) != 0;
}

}  // namespace

WriteOutcome writeFileReplacing(const std::string& finalName, const std::function<bool(FILE*)>& writeBody,
                                std::string* error) {
  const std::wstring target = widePath(finalName);
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    // Not shared: nobody else opens it while it is written.
    handle = CreateFileW(tempName(target, attempt).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    *error = systemErrorText(GetLastError(), nameCodePage());
    return WriteOutcome::kNotWritten;
  }
  if (!setDeleteOnClose(handle, true)) {
    *error = systemErrorText(GetLastError(), nameCodePage());
    CloseHandle(handle);
    return WriteOutcome::kNotWritten;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (!file) {
    *error = systemErrorText(ERROR_NOT_ENOUGH_MEMORY, nameCodePage());
    if (fd >= 0)
      _close(fd);
    else
      CloseHandle(handle);
    return WriteOutcome::kNotWritten;
  }

  // Flushed before the close: msvcrt's fclose does not always tell when the
  // write of the last bytes it held failed. The C library keeps the system's
  // error of a failed write in _doserrno, its own reading of it in errno.
  errno = 0;
  _doserrno = 0;
  bool written = writeBody(file) && std::fflush(file) == 0 && !std::ferror(file);
  if (!written) *error = _doserrno ? systemErrorText(_doserrno, nameCodePage()) : errno ? std::strerror(errno) : systemErrorText(ERROR_WRITE_FAULT, nameCodePage());
  // On the disk before the mark that deletes it is cleared and it is renamed:
  // after a power cut the final name holds the earlier file or the whole new
  // one.
  if (written) {
    written = FlushFileBuffers(handle) && setDeleteOnClose(handle, false) && renameOver(handle, target);
    if (!written) {
      *error = systemErrorText(GetLastError(), nameCodePage());
      setDeleteOnClose(handle, true);
    }
  }
  // In place, the file is closed like any other; otherwise closing deletes it.
  // Windows has no flush of a folder's entries: a file in place is written.
  std::fclose(file);
  return written ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

// The system deletes the file of a write in progress when the program ends,
// however it ends: there is nothing to remove.
void removePendingTempFile() {}

// Windows files are always made with a name.
WriteOutcome writeFileReplacing(NewFileWay, const std::string& finalName, const std::function<bool(FILE*)>& writeBody,
                                std::string* error) {
  return writeFileReplacing(finalName, writeBody, error);
}
