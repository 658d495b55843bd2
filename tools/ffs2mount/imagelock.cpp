#include "imagelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

ImageLock::~ImageLock() {
  if (fd_ != -1) close(fd_);
}

ImageLock::Result ImageLock::Take(const std::string& path) {
  // As the bay does: a read-only descriptor of its own, so that the lock belongs to this
  // open of the file alone; it goes with the process (also across the daemon's fork).
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return saved == EWOULDBLOCK ? Result::Held : Result::Failed;
  }
  fd_ = fd;
  return Result::Taken;
}
