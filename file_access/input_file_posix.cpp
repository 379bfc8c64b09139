#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// A lease is broken: another process opens the file for writing, and waits
// until the lease is given up (or the system's lease-break-time has passed).
// It is given up at once; the reader finds it gone when it is done.
// Async-signal-safe. A SIGIO that no lease sent (si_code of its sender) is
// ignored.
void giveUpLease(int, siginfo_t* info, void*) {
  if (info->si_code > 0) fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
}

// Takes a read lease on `fd`. 1 when it has one, 0 when none can be had
// here, -1 when the file is open for writing or mapped writable now.
int takeReadLease(int fd) {
#ifdef F_SETLEASE
  static bool handlerSet = false;
  if (!handlerSet) {
    struct sigaction onBreak = {};
    onBreak.sa_sigaction = giveUpLease;
    onBreak.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&onBreak.sa_mask);
    if (sigaction(SIGIO, &onBreak, nullptr) != 0) return 0;
    handlerSet = true;
  }
  // Named, so that the handler is told which descriptor the break is for.
  if (fcntl(fd, F_SETSIG, SIGIO) != 0) return 0;
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return 1;
  return errno == EAGAIN ? -1 : 0;
#else
  (void)fd;
  return 0;
#endif
}

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = uint64_t(st.st_dev);
  stamp.file = uint64_t(st.st_ino);
  stamp.size = int64_t(st.st_size);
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

bool stampPath(const char* path, FileStamp* stamp) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *stamp = stampOf(st);
  return true;
}

bool seekFile(FILE* file, int64_t offset) { return fseeko(file, off_t(offset), SEEK_SET) == 0; }

FILE* openForOneReading(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) {
  *beingWritten = false;
  FILE* file = openRegularFile(path, stamp, error);
  if (!file) return nullptr;
  const int lease = takeReadLease(fileno(file));
  if (lease < 0) {
    *beingWritten = true;
    std::fclose(file);
    return nullptr;
  }
  stamp->leased = lease > 0;
  return file;
}

bool unchangedSinceOpened(FILE* file, const FileStamp& stamp) {
#ifdef F_GETLEASE
  // A broken lease is given up, or on its way to it.
  if (stamp.leased && fcntl(fileno(file), F_GETLEASE) != F_RDLCK) return false;
#endif
  FileStamp now;
  return stampOpenFile(file, &now) && now == stamp;
}
