// Memory media that, like a pulled card, counts as stopped from its first failed read, for
// tests of what a volume that remembers its structures does then.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ffs2/memorymedia.h"

using namespace ffs2;

namespace ffs2test {

class StoppingMedia : public MemoryMedia {
 public:
  StoppingMedia(std::vector<uint8_t> image, bool stops)
      : MemoryMedia(std::move(image)), stops_(stops) {}
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    const uint16_t result = MemoryMedia::Read(offset, length, buffer);
    if (result == 0 && stops_) stopped_ = true;
    return result;
  }
  bool StoppedAnswering() const override { return stopped_; }

 private:
  bool stops_;
  bool stopped_ = false;
};

}  // namespace ffs2test
