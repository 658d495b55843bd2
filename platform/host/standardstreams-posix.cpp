// Descriptors 0, 1 and 2 that are not open at start-up: open(2) hands out the lowest free
// descriptor, so the next file the process opened would become its standard output.
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "host/standardstreams.h"

namespace host {

bool OpenMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open by now, so the null device lands on this one.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = ::dup2(opened, fd) == fd;
      ::close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

}  // namespace host
