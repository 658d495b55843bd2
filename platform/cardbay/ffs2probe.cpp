/*
 * Searches a card for a boot record through a caller's read function. Each whole erase block is
 * tried in turn: its trailer leads to an entry, the entry to an offset in the same block, and the
 * bytes there must carry the signature and versions. Offsets taken from the card are checked
 * against the block size before use, and a failed read merely rules out that block.
 */
#include "ffs2probe.h"

#include "host/littleendian.h"

namespace cardbay {
namespace {

constexpr uint32_t kTrailerSize = 14;
constexpr uint32_t kEntrySize = 6;
constexpr uint32_t kBootRecordSize = 26;
constexpr uint16_t kSignature = 0xF1A5;
constexpr uint16_t kVersion = 0x0200;

bool BlockHoldsBootRecord(const CardReader& read, uint32_t start, uint32_t blockSize) {
  uint8_t trailer[kTrailerSize];
  if (!read(start + blockSize - kTrailerSize, kTrailerSize, trailer)) return false;
  uint32_t pointer = LoadLe32(trailer + 0);
  uint16_t logicalBlock = LoadLe16(trailer + 8);
  uint8_t status = trailer[12];
  bool usable = (status & 0x30) != 0;
  // An erased block drops out here, as status 0xFF has 7 in its low three bits. The high half of
  // pointer must repeat the logical block number; the low half is the entry index.
  if (!usable || (status & 0x07) != 6 || (pointer >> 16) != logicalBlock) return false;

  // Entry k lies 20 + 6k bytes below the end of the block.
  uint64_t below = kTrailerSize + kEntrySize + uint64_t{kEntrySize} * (pointer & 0xFFFF);
  // Keeps the subtraction below from leaving the block. Entry 0 starts 20 bytes below the end,
  // entry 2 starts 32.
  if (below > blockSize) return false;
  uint8_t entry[kEntrySize];
  if (!read(start + blockSize - static_cast<uint32_t>(below), kEntrySize, entry)) return false;
  uint32_t offset = LoadLe16(entry + 1) | (uint32_t{entry[3]} << 16);
  if (uint64_t{offset} + kBootRecordSize > blockSize) return false;

  uint8_t record[kBootRecordSize];
  if (!read(start + offset, kBootRecordSize, record)) return false;
  return LoadLe16(record + 0) == kSignature && LoadLe16(record + 6) == kVersion &&
         LoadLe16(record + 8) == kVersion;
}

}  // namespace

bool HoldsFfs2BootRecord(const CardReader& read, uint32_t mediaSize, uint32_t blockSize) {
  // Also rules out a block size of 0 before the division.
  if (blockSize < kTrailerSize + kEntrySize) return false;
  uint32_t blocks = mediaSize / blockSize;
  for (uint32_t block = 0; block < blocks; ++block) {
    if (BlockHoldsBootRecord(read, block * blockSize, blockSize)) return true;
  }
  return false;
}

}  // namespace cardbay
