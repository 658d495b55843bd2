/*
 * Requests outside the image return 0 and leave failed_ alone; a transfer that fails inside it
 * sets failed_ for good.
 */
#include "imagemedia.h"

#include <unistd.h>

#include <csignal>

#include "host/positionedio.h"

uint16_t ImageMedia::Read(uint32_t offset, uint32_t length, void* buffer) {
  if (!Inside(offset, length)) return 0;
  if (!host::ReadAllAt(fd_, buffer, length, offset)) {
    failed_ = true;
    return 0;
  }
  return 1;
}

uint16_t ImageMedia::Write(uint32_t offset, uint32_t length, const void* buffer) {
  if (!Inside(offset, length)) return 0;
  if (!host::WriteAllAt(fd_, buffer, length, offset)) {
    failed_ = true;
    return 0;
  }
  // Refused and failed writes are not counted: with cutAfter_ 3, the third completed write ends
  // the process.
  if (cutAfter_ != 0 && ++writes_ == cutAfter_) raise(SIGKILL);
  return 1;
}

bool ImageMedia::Sync() {
  return fdatasync(fd_) == 0;
}
