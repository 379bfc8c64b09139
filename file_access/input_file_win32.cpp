#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>

#include "wide_path.h"

namespace {

int64_t ticks(const LARGE_INTEGER& time) { return int64_t(time.QuadPart); }

bool stampOfHandle(HANDLE handle, FileStamp* stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
    return false;
  stamp->device = info.dwVolumeSerialNumber;
  stamp->file = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  stamp->size = int64_t(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  stamp->modified = ticks(times.LastWriteTime);
  stamp->changed = ticks(times.ChangeTime);
  return true;
}

// The open descriptor `fd` as a FILE for binary reading when it is a regular
// file, with its stamp; otherwise closed, and null.
FILE* regularFileOf(int fd, FileStamp* stamp, std::string* error) {
  // _stat64: a long holds only 2 GiB here. Devices (CON, NUL) and pipes are
  // not regular files.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG ||
      !stampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), stamp)) {
    if (error) *error = "it is not a regular file";
    _close(fd);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  if (!file) {
    if (error) *error = std::strerror(errno);
    _close(fd);
    return nullptr;
  }
  return file;
}

}  // namespace

FILE* openRegularFile(const char* path, FileStamp* stamp, std::string* error) {
  int fd = _wopen(widePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  return regularFileOf(fd, stamp, error);
}

FILE* openForOneReading(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) {
  *beingWritten = false;
  // Shared for reading alone: an open for writing, or a writable mapping,
  // that stands now makes this open fail, and one tried later fails itself.
  HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    *beingWritten = code == ERROR_SHARING_VIOLATION;
    if (error) *error = systemErrorText(code, nameCodePage());
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    CloseHandle(handle);
    return nullptr;
  }
  return regularFileOf(fd, stamp, error);
}

// No Windows program can have opened the file for writing while it was
// open; the stamp still tells of a writer that the sharing does not hold off
// (under Wine, a program of the host system).
bool unchangedSinceOpened(FILE* file, const FileStamp& stamp) {
  FileStamp now;
  return stampOpenFile(file, &now) && now == stamp;
}

bool stampOpenFile(FILE* file, FileStamp* stamp) {
  return stampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), stamp);
}

bool stampPath(const wchar_t* path, FileStamp* stamp) {
  // Backup semantics: a folder opens too. Only its attributes are read.
  HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool stamped = stampOfHandle(handle, stamp);
  CloseHandle(handle);
  return stamped;
}

bool seekFile(FILE* file, int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }
