#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

FILE* createFileBeside(const std::string& finalName, std::string* tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = finalName + "." + std::to_string(_getpid()) + "-" + std::to_string(attempt) + ".tmp";
    int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
      _close(fd);
      _unlink(name.c_str());
      return nullptr;
    }
    *tempName = name;
    return file;
  }
  return nullptr;
}

// A plain rename does not replace an existing file on Windows.
bool replaceFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeTempFile(const std::string& tempName) { _unlink(tempName.c_str()); }

// Windows has no signals that a handler could clean up after; a console's
// Ctrl+C ends the program where it is.
void removePendingTempFile() {}
