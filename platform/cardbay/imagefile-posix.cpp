#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/positionedio.h"
#include "imagefile.h"

namespace cardbay {
namespace {

std::string Reason() {
  return std::strerror(errno);
}

// Makes the filled image under a temporary name and links it into place, so that another
// process never sees a half-filled image; false with errno set on failure. The blocks are
// allocated first: a disk without the room refuses the image now, not a write later.
bool CreateFilled(const std::string& path, uint32_t size, uint8_t fill) {
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0644) == 0;
  if (ok && size > 0) {
    int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error != 0) errno = error;
    ok = error == 0;
  }
  if (ok && fill != 0) {
    std::vector<uint8_t> chunk(64 * 1024, fill);
    for (uint64_t done = 0; ok && done < size; done += chunk.size()) {
      size_t length = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
      ok = host::WriteAllAt(fd, chunk.data(), length, done);
    }
  }
  int saved = errno;
  close(fd);
  // Another process may have created the image meanwhile; its image is as good as ours.
  if (ok && link(name.data(), path.c_str()) != 0 && errno != EEXIST) {
    saved = errno;
    ok = false;
  }
  unlink(name.data());
  errno = saved;
  return ok;
}

}  // namespace

ImageFile::~ImageFile() {
  Close();
}

bool ImageFile::OpenOrCreate(const std::string& path, uint32_t size, uint8_t fill,
                             std::string* error) {
  Close();
  failed_ = false;
  failureShown_ = false;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (!CreateFilled(path, size, fill)) {
      *error = "cannot create image '" + path + "': " + Reason();
      return false;
    }
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) {
    *error = "cannot open image '" + path + "': " + Reason();
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    *error = "image '" + path + "' is not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) != size) {
    close(fd);
    *error = "image '" + path + "' is " + std::to_string(info.st_size) +
             " bytes long, not the card size " + std::to_string(size);
    return false;
  }
  path_ = path;
  handle_ = fd;
  size_ = size;
  return true;
}

void ImageFile::Close() {
  Unlock();
  if (handle_ != -1) close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
  pages_.Clear();
}

bool ImageFile::ReadFromFile(uint32_t offset, uint8_t* data, uint32_t length) {
  return host::ReadAllAt(static_cast<int>(handle_), data, length, offset);
}

bool ImageFile::WriteToHandle(intptr_t handle, uint64_t offset, const uint8_t* data,
                              uint32_t length) {
  return host::WriteAllAt(static_cast<int>(handle), data, length, offset);
}

bool ImageFile::FileReaches(uint64_t end) {
  struct stat info;
  return fstat(static_cast<int>(handle_), &info) == 0 && static_cast<uint64_t>(info.st_size) >= end;
}

bool ImageFile::InMemory(uint32_t offset) {
#ifdef RWF_NOWAIT
  uint8_t byte;
  iovec into = {&byte, 1};
  ssize_t done =
      preadv2(static_cast<int>(handle_), &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  return done >= 0 || errno != EAGAIN;
#else
  (void)offset;
  return true;
#endif
}

bool ImageFile::Lock() {
  if (lockHandle_ != -1) return true;
  if (handle_ == -1) return false;
  // A descriptor of its own: closing it releases the lock, and a forked process that
  // shares it never releases the lock for us.
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lockHandle_ = fd;
  WriteOutHeldHere();
  pages_.Clear();
  return true;
}

void ImageFile::Unlock() {
  // While the lock is held: no other process writes the image before the bytes held back.
  WriteOutHeldHere();
  ReportUnshownFailure();
  if (lockHandle_ != -1) close(static_cast<int>(lockHandle_));
  lockHandle_ = -1;
  pages_.Clear();
}

}  // namespace cardbay
