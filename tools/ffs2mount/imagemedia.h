// The card image file as the FFS2 library's media: positioned reads and writes on one
// descriptor, each write finished before the call returns, so the image takes the writes
// in the order the library makes them. The bytes are written as given: the library only
// programs bytes that read as erased and rewrites a structure only where that clears bits
// (it reads them first), so what it writes is what the FLASH card would hold.
#pragma once

#include <cstdint>

#include "ffs2/ffs2media.h"

class ImageMedia : public ffs2::Ffs2Media {
 public:
  // The descriptor stays the caller's; `size` is the image's length.
  ImageMedia(int fd, uint32_t size) : fd_(fd), size_(size) {}

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override;
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override;
  bool StoppedAnswering() const override { return failed_; }

  // What the image holds reaches the disk. False when the system reports a failure.
  bool Sync();

  // For the tests of cuts: the process ends with SIGKILL right after its n-th write
  // (counted from 1; 0: never), as a daemon killed or a card stopping there would.
  void CutAfterWrites(uint64_t n) { cutAfter_ = n; }

 private:
  bool Inside(uint32_t offset, uint32_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  int fd_;
  uint32_t size_;
  bool failed_ = false;
  uint64_t cutAfter_ = 0;
  uint64_t writes_ = 0;
};
