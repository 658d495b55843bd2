// Erasing a FLASH card erase block by erase block through the driver-interface library;
// the erase step of the erase, FTL format and FFS2 format commands, with the callbacks the
// library calls during the erase and the FTL build, and the list of blocks found bad.
#pragma once

#include <cstdint>
#include <vector>

#include "console/runcontext.h"

// The unit limit of an erase or FTL build that was given none: the whole card.
constexpr uint16_t ALL_ERASE_UNITS = 0xFFFF;

// The erase blocks a FLASH erase found bad, in the order the library reported them.
class BadBlockList {
 public:
  // False when there was no memory for the entry; the list is then unchanged.
  bool Append(uint32_t blockNumber);
  uint32_t Count() const { return static_cast<uint32_t>(blocks_.size()); }
  uint32_t At(uint32_t index) const { return blocks_[index]; }

 private:
  std::vector<uint32_t> blocks_;
};

// Erases the card behind the open, locked drive (1 = A:) on `socket` (at most unitLimit
// erase units), then resets the socket after a 5-second countdown. Returns only when the
// erase succeeded; a given list then holds the blocks the library reported bad, and stays
// the caller's. Every failure ends the run. The volume is left open.
void EraseFlashMedia(uint8_t drive, uint16_t socket, BadBlockList* badBlocks, uint16_t unitLimit,
                     const RunContext& run);

// Bad-block callback of the FLASH erase: appends the block to `list` (a BadBlockList,
// or null) and always lets the erase go on.
uint32_t OnBadEraseBlock(uint32_t blockNumber, void* list);

// Progress callback of the FLASH erase and the FTL build: shows the percentage in place;
// 1 to go on, 0 once Ctrl+C was pressed (the library then stops).
uint32_t OnEraseProgress(uint32_t percent);
