// The trailer in the last bytes of every erase block: the block's logical number, its
// wear and its state.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

struct BlockTrailer {
  static constexpr uint32_t SIZE = 14;

  EntryPointer bootRecordPointer = NO_ENTRY;  // the boot record, in its block only
  uint32_t eraseCount = 0xFFFFFFFF;           // wear counter; allocation prefers low
  uint16_t logicalBlock = 0xFFFF;             // NO_LOGICAL_BLOCK in a spare block
  uint16_t logicalBlockComplement = 0xFFFF;   // ~logicalBlock; 0xFFFF in a spare block
  uint16_t blockStatus = 0xFFFF;              // in use, spare, or in use with boot record

  void Encode(uint8_t* bytes) const;
  static BlockTrailer Decode(const uint8_t* bytes);

  // Only the low byte of the status is ever tested.
  bool IsUsable() const;
  bool HoldsBootRecord() const;
  // Usable and numbered: spare blocks are never chosen for new data.
  bool IsEligible() const;
};

// The logical number of a spare block: never a block that holds structures.
constexpr uint16_t NO_LOGICAL_BLOCK = 0xFFFF;

constexpr uint16_t BLOCK_IN_USE = 0xC3FF;
constexpr uint16_t BLOCK_SPARE = 0xF3FF;
constexpr uint16_t BLOCK_WITH_BOOT_RECORD = 0xC3FE;

}  // namespace ffs2
