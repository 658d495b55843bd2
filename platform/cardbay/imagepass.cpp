#include "imagepass.h"

#include <algorithm>

namespace cardbay {

bool ImagePass::Read(uint32_t offset, uint8_t* data, uint32_t length) {
  uint64_t end = std::min<uint64_t>(uint64_t{offset} + length, image_.Size());
  while (inOrder_ && readTo_ < end) {
    if (!stretch_) stretch_ = AlignedBytes(kStretch);
    uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(kStretch, image_.Size() - readTo_));
    // A stretch that cannot be read (a file shortened meanwhile) ends reading in order;
    // the read itself then tells.
    if (!image_.ReadAtOnce(static_cast<uint32_t>(readTo_), stretch_.get(), part)) {
      inOrder_ = false;
      break;
    }
    readTo_ += part;
  }
  return image_.ReadAtOnce(offset, data, length);
}

}  // namespace cardbay
