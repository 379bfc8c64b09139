#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

FILE* openRegularFile(const char* path, int64_t* size, std::string* error) {
  // O_NONBLOCK: opening a FIFO that nobody writes to would wait for a writer.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "it is not a regular file";
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (error) *error = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  *size = int64_t(st.st_size);
  return file;
}

bool seekFile(FILE* file, int64_t offset) { return fseeko(file, off_t(offset), SEEK_SET) == 0; }
