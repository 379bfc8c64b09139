// The Windows side of the test helpers, for the test programs that run on
// Windows: scratch folders, whole-file reads, file checks and capturing
// standard output. Running programs detached stays POSIX-only.
#include "test_support.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Works from the deepest level up, since RemoveDirectoryA takes only an empty folder. Results go
// unchecked: a file that cannot be deleted stays, and so do the folders above it.
void removeTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(child);
      } else {
        // DeleteFileA refuses a read-only file, so its attributes are reset first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &entry));
    // An open search can keep the folder from going, so it ends before RemoveDirectoryA.
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

TempDir::TempDir() {
  char base[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) std::abort();
  // A name already taken moves on to the next number; another error, or a collision past attempt
  // 1000, aborts, so path_ is set once this returns.
  for (unsigned attempt = 0; path_.empty(); ++attempt) {
    std::string name = std::string(base) + "navmeld-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
    if (CreateDirectoryA(name.c_str(), nullptr)) {
      path_ = name;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) {
      std::abort();
    }
  }
}

TempDir::~TempDir() { removeTree(path_); }

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

StdoutCapture::StdoutCapture() {
  // Text buffered earlier belongs to the old output and must leave before descriptor 1 changes.
  std::fflush(stdout);
  char folder[MAX_PATH + 1], name[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  // Given 0, GetTempFileNameA also creates the file, so _open needs no _O_CREAT.
  if (n == 0 || n > MAX_PATH || !GetTempFileNameA(folder, "out", 0, name)) std::abort();
  path_ = name;
  // Binary: the text arrives as the program wrote it, "\n" and all.
  int fd = _open(name, _O_WRONLY | _O_TRUNC | _O_BINARY);
  if (fd < 0) std::abort();
  savedFd_ = _dup(1);
  _dup2(fd, 1);
  _close(fd);
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
  // The destructor calls this again after an explicit finish; descriptor 1 must not be restored
  // twice.
  if (done_) return std::string();
  done_ = true;
  // Flushed while descriptor 1 is still the file, or the last text would reach the real output.
  std::fflush(stdout);
  _dup2(savedFd_, 1);
  _close(savedFd_);
  std::string text = readFileBytes(path_);
  DeleteFileA(path_.c_str());
  return text;
}
