/*
 * Opens regular files for binary reading and sums up a file's identity, size and times in a stamp,
 * so that the stamp from the opening can be compared with a later one of the same stream. Type and
 * stamp come from the open descriptor, not the path, so a rename in between cannot mix two files.
 */
#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = uint64_t(st.st_dev);
  stamp.file = uint64_t(st.st_ino);
  stamp.size = int64_t(st.st_size);
  // Whole nanoseconds: 2 s and 5 ns become 2000000005.
  stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

FILE* openRegularFile(const char* path, FileStamp* stamp, std::string* error) {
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
  // O_NONBLOCK stays: reads of a regular file never wait anyway.
  FILE* file = fdopen(fd, "rb");
  // fdopen takes over the descriptor only when it succeeds, so here it still has to be closed.
  if (!file) {
    if (error) *error = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  *stamp = stampOf(st);
  return file;
}

bool stampOpenFile(FILE* file, FileStamp* stamp) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return false;
  *stamp = stampOf(st);
  return true;
}

bool seekFile(FILE* file, int64_t offset) { return fseeko(file, off_t(offset), SEEK_SET) == 0; }
