#include "process_setup.h"

#include <fcntl.h>
#include <io.h>

bool prepareProcess(void (*)()) {
  // A process started without standard handles has no handle behind 0 to 2
  // (-1, or -2 when it has no console at all).
  for (int fd = 0; fd <= 2; ++fd) {
    intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null < 0) return false;
    if (null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
  return true;
}
