#include "imagemedia.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

bool ReadAll(int fd, uint8_t* data, size_t length, off_t offset) {
  while (length > 0) {
    ssize_t done = pread(fd, data, length, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // 0: the image ends before the range does
    data += done;
    length -= static_cast<size_t>(done);
    offset += done;
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t length, off_t offset) {
  while (length > 0) {
    ssize_t done = pwrite(fd, data, length, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    length -= static_cast<size_t>(done);
    offset += done;
  }
  return true;
}

}  // namespace

uint16_t ImageMedia::Read(uint32_t offset, uint32_t length, void* buffer) {
  if (!Inside(offset, length)) return 0;
  if (!ReadAll(fd_, static_cast<uint8_t*>(buffer), length, offset)) {
    failed_ = true;
    return 0;
  }
  return 1;
}

uint16_t ImageMedia::Write(uint32_t offset, uint32_t length, const void* buffer) {
  if (!Inside(offset, length)) return 0;
  if (!WriteAll(fd_, static_cast<const uint8_t*>(buffer), length, offset)) {
    failed_ = true;
    return 0;
  }
  if (cutAfter_ != 0 && ++writes_ == cutAfter_) raise(SIGKILL);
  return 1;
}

bool ImageMedia::Sync() {
  return fdatasync(fd_) == 0;
}
