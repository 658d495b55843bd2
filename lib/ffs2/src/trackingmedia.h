// The media as the façade hands it to the volume: every transfer passes through, and a
// failure is noted, so that an operation that failed can say whether a read or a write of
// the card was refused.
#pragma once

#include <cstdint>

#include "ffs2/ffs2media.h"

namespace ffs2 {

class TrackingMedia : public Ffs2Media {
 public:
  explicit TrackingMedia(Ffs2Media& media) : media_(media) {}

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    const uint16_t result = media_.Read(offset, length, buffer);
    if (result == 0) readFailed_ = true;
    return result;
  }
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override {
    const uint16_t result = media_.Write(offset, length, buffer);
    if (result == 0) writeFailed_ = true;
    return result;
  }
  bool StoppedAnswering() const override { return media_.StoppedAnswering(); }

  void ForgetFailures() { readFailed_ = writeFailed_ = false; }
  bool ReadFailed() const { return readFailed_; }
  bool WriteFailed() const { return writeFailed_; }

 private:
  Ffs2Media& media_;
  bool readFailed_ = false;
  bool writeFailed_ = false;
};

}  // namespace ffs2
