/* The file work of a merge and nothing else, the floor that navmeld is
   measured against: reads two files whole and writes as many bytes into a
   new file beside RESULT, which it flushes to the disk, renames over RESULT,
   and whose folder it then flushes, as navmeld does.
     file_floor FIRST SECOND RESULT
   Built like the project's programs (hardened, the C library shared), so
   that its start costs what theirs does. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];

/* Copies the whole of `path` to `out`; 0 when it fails. */
static int copy(const char* path, int out) {
  int in = open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  ssize_t n;
  while ((n = read(in, buffer, sizeof buffer)) > 0)
    if (write(out, buffer, (size_t)n) != n) n = -1;
  close(in);
  return n == 0;
}

/* Flushes the folder of `path`; 0 when it fails. */
static int flushFolder(const char* path) {
  char folder[4200] = ".";
  const char* slash = strrchr(path, '/');
  if (slash) {
    size_t length = slash == path ? 1 : (size_t)(slash - path);
    if (length >= sizeof folder) return 0;
    memcpy(folder, path, length);
    folder[length] = '\0';
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: file_floor FIRST SECOND RESULT\n");
    return 2;
  }
  char temp[4200];
  if (snprintf(temp, sizeof temp, "%s.%d.tmp", argv[3], (int)getpid()) >= (int)sizeof temp) return 1;
  int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return 1;
  int ok = copy(argv[1], out) && copy(argv[2], out) && fdatasync(out) == 0;
  if (close(out) != 0) ok = 0;
  if (ok) ok = rename(temp, argv[3]) == 0;
  if (!ok) unlink(temp);
  return ok && flushFolder(argv[3]) ? 0 : 1;
}
