#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>

FILE* openRegularFile(const char* path, int64_t* size, std::string* error) {
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  // _stat64: a long holds only 2 GiB here. Devices (CON, NUL) and pipes are
  // not regular files.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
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
  *size = int64_t(st.st_size);
  return file;
}

bool seekFile(FILE* file, int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }
