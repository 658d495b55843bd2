// The memory an FFS2 volume lies on: a card held by a command, or an image in memory. The
// volume reads and writes it through this and does not own it.
#pragma once

#include <cstdint>

namespace ffs2 {

class Ffs2Media {
 public:
  virtual ~Ffs2Media() = default;

  // Move `length` bytes at media offset `offset`; nonzero on success.
  virtual uint16_t Read(uint32_t offset, uint32_t length, void* buffer) = 0;
  virtual uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) = 0;

  // True once the media no longer answers (a card pulled or failing): from a failed
  // transfer on, the volume reads everything afresh instead of keeping what it worked out.
  virtual bool StoppedAnswering() const { return false; }
};

}  // namespace ffs2
