/*
 * Keeps a card image in memory that behaves like flash, where a write can clear bits but never set
 * them. Read and Write first ask Reachable, so a refused transfer neither moves bytes nor is
 * counted.
 */
#include "ffs2/memorymedia.h"

#include <cstring>

#include "bitclearing.h"

namespace ffs2 {

bool MemoryMedia::Reachable(uint32_t offset, uint32_t length, const Fault& fault) const {
  // Summed in 64 bits, so offset 0xFFFFFFFF with length 2 fails the size test instead of wrapping
  // to 1.
  const uint64_t end = uint64_t{offset} + length;
  if (end > image_.size()) return false;
  const bool touchesFault = length != 0 && offset < fault.to && end > fault.from;
  return !touchesFault;
}

uint16_t MemoryMedia::Read(uint32_t offset, uint32_t length, void* buffer) {
  if (!Reachable(offset, length, readFault_)) return 0;
  ++reads_;
  if (length != 0) std::memcpy(buffer, image_.data() + offset, length);
  return 1;
}

uint16_t MemoryMedia::Write(uint32_t offset, uint32_t length, const void* buffer) {
  if (!Reachable(offset, length, writeFault_)) return 0;
  ++writes_;
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  uint8_t* stored = image_.data() + offset;
  // Must be judged before the loop below changes the stored bytes.
  const bool onlyClears = length == 0 || OnlyClearsBits(stored, data, length);
  if (!onlyClears) ++bitSettingWrites_;
  for (uint32_t i = 0; i < length; ++i) stored[i] &= data[i];
  return writeVerify_ && !onlyClears ? 0 : 1;
}

}  // namespace ffs2
