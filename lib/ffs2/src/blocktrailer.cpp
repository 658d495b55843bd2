/*
 * Converts a block trailer between its 14 stored bytes and the struct, and answers questions about
 * its state. Fields go one by one to fixed offsets, so struct padding never reaches the card.
 */
#include "blocktrailer.h"

#include "recordbytes.h"

namespace ffs2 {

namespace {

constexpr uint8_t USABLE_BITS = 0x30;
constexpr uint8_t BOOT_RECORD_MASK = 0x07;
constexpr uint8_t BOOT_RECORD_MARK = 0x06;

uint8_t LowByte(uint16_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

void BlockTrailer::Encode(uint8_t* bytes) const {
  StoreLe32(bytes + 0, bootRecordPointer);
  StoreLe32(bytes + 4, eraseCount);
  StoreLe16(bytes + 8, logicalBlock);
  StoreLe16(bytes + 10, logicalBlockComplement);
  StoreLe16(bytes + 12, blockStatus);
}

BlockTrailer BlockTrailer::Decode(const uint8_t* bytes) {
  BlockTrailer trailer;
  trailer.bootRecordPointer = LoadLe32(bytes + 0);
  trailer.eraseCount = LoadLe32(bytes + 4);
  trailer.logicalBlock = LoadLe16(bytes + 8);
  trailer.logicalBlockComplement = LoadLe16(bytes + 10);
  trailer.blockStatus = LoadLe16(bytes + 12);
  return trailer;
}

bool BlockTrailer::IsUsable() const {
  return (LowByte(blockStatus) & USABLE_BITS) != 0;
}

// BLOCK_WITH_BOOT_RECORD ends in 0xFE, whose low three bits are 6; BLOCK_IN_USE ends in 0xFF,
// which gives 7.
bool BlockTrailer::HoldsBootRecord() const {
  return (LowByte(blockStatus) & BOOT_RECORD_MASK) == BOOT_RECORD_MARK;
}

// Block 5 stores 0x0005 and 0xFFFA, which share no bit. A spare stores 0xFFFF twice, so it fails
// here although its status passes IsUsable.
bool BlockTrailer::IsEligible() const {
  return IsUsable() && (logicalBlock & logicalBlockComplement) == 0;
}

}  // namespace ffs2
