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

  // True when every byte of the range is kept in memory: then what reads of `piece`-byte
  // pieces from the top of the range down (the range is whole pieces) would have done to
  // what is kept is done, and the card is asked for nothing. False, and nothing done,
  // otherwise.
  virtual bool PassOverKept(uint32_t offset, uint32_t length, uint32_t piece) {
    (void)offset;
    (void)length;
    (void)piece;
    return false;
  }
};

}  // namespace ffs2
