// Memory media that stops answering after a number of writes, as a card pulled or a
// machine losing power would: the write that would pass the count and every transfer after
// it fail and change nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ffs2/memorymedia.h"

namespace ffs2test {

class CuttingMedia : public ffs2::MemoryMedia {
 public:
  explicit CuttingMedia(std::vector<uint8_t> image, uint64_t writesLeft = UINT64_MAX)
      : MemoryMedia(std::move(image)), writesLeft_(writesLeft) {}

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    return cut_ ? 0 : MemoryMedia::Read(offset, length, buffer);
  }
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override {
    if (writesLeft_ == 0) cut_ = true;
    if (cut_) return 0;
    --writesLeft_;
    return MemoryMedia::Write(offset, length, buffer);
  }
  bool StoppedAnswering() const override { return cut_; }
  bool Cut() const { return cut_; }
  // From now on, stops after this many more writes.
  void CutAfter(uint64_t writes) { writesLeft_ = writes; }

 private:
  uint64_t writesLeft_;
  bool cut_ = false;
};

}  // namespace ffs2test
