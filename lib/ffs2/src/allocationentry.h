// One entry of a block's allocation table: where a structure or a piece of file data lies
// in the block. The table grows downward from just below the trailer.
#pragma once

#include <cstdint>

namespace ffs2 {

struct AllocationEntry {
  static constexpr uint32_t SIZE = 6;

  uint8_t allocStatus = 0xFF;   // bit 7 last entry, bits 6-4 state, bits 3-0 written 1111
  uint16_t offsetLow = 0xFFFF;  // bits 0-15 of the data's offset in the block
  uint8_t offsetHigh = 0xFF;    // bits 16-23 of that offset
  uint16_t length = 0xFFFF;     // bytes of data

  void Encode(uint8_t* bytes) const;
  static AllocationEntry Decode(const uint8_t* bytes);

  uint32_t Offset() const;
  void SetOffset(uint32_t offset);  // keeps the low 24 bits
  uint32_t DataEnd() const { return Offset() + length; }

  bool IsLast() const { return (allocStatus & 0x80) != 0; }
  // Never written: every state but this one counts as occupied space.
  bool IsFree() const { return (allocStatus & 0x70) == 0x70; }
};

constexpr uint8_t ALLOC_ALLOCATED = 0x30;        // state 011, bits 3-0 still to be or-ed in
constexpr uint8_t ALLOC_ALLOCATED_LAST = 0xBF;   // allocated, last of the table
constexpr uint8_t ALLOC_ALLOCATED_INNER = 0x3F;  // allocated, another entry follows
constexpr uint8_t ALLOC_LAST_BIT = 0x80;
constexpr uint32_t MAX_BLOCK_OFFSET = 0xFFFFFF;  // offsets are 24 bits

// Card offset of entry `index` of the block that starts at `blockStart`; entry 0 lies
// directly below the trailer.
uint64_t AllocationEntryOffset(uint64_t blockStart, uint32_t blockSize, uint32_t index);
// Whether entry `index` lies wholly inside a block of `blockSize` bytes.
bool AllocationEntryInBlock(uint32_t blockSize, uint32_t index);

}  // namespace ffs2
