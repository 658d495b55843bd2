/*
 * Converts a six-byte allocation entry between its fields and its little-endian stored form, and
 * works out where in a block the entry with a given index lies. Slots are counted back from the
 * block's end, so the subtraction in AllocationEntryOffset has meaning only for an index that
 * passes AllocationEntryInBlock.
 */
#include "allocationentry.h"

#include "blocktrailer.h"
#include "recordbytes.h"

namespace ffs2 {

void AllocationEntry::Encode(uint8_t* bytes) const {
  bytes[0] = allocStatus;
  StoreLe16(bytes + 1, offsetLow);
  bytes[3] = offsetHigh;
  StoreLe16(bytes + 4, length);
}

AllocationEntry AllocationEntry::Decode(const uint8_t* bytes) {
  AllocationEntry entry;
  entry.allocStatus = bytes[0];
  entry.offsetLow = LoadLe16(bytes + 1);
  entry.offsetHigh = bytes[3];
  entry.length = LoadLe16(bytes + 4);
  return entry;
}

uint32_t AllocationEntry::Offset() const {
  return static_cast<uint32_t>(offsetLow) | (static_cast<uint32_t>(offsetHigh) << 16);
}

void AllocationEntry::SetOffset(uint32_t offset) {
  offsetLow = static_cast<uint16_t>(offset & 0xFFFF);
  offsetHigh = static_cast<uint8_t>((offset >> 16) & 0xFF);
}

namespace {

// Index 2 gives the trailer plus 18 bytes: its own six and the twelve of entries 0 and 1 above it.
uint64_t BytesBelowBlockEnd(uint32_t index) {
  return BlockTrailer::SIZE + AllocationEntry::SIZE + uint64_t{AllocationEntry::SIZE} * index;
}

}  // namespace

uint64_t AllocationEntryOffset(uint64_t blockStart, uint32_t blockSize, uint32_t index) {
  return blockStart + blockSize - BytesBelowBlockEnd(index);
}

bool AllocationEntryInBlock(uint32_t blockSize, uint32_t index) {
  return BytesBelowBlockEnd(index) <= blockSize;
}

}  // namespace ffs2
