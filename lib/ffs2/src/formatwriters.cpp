/*
 * Lays out an empty volume on the media: a trailer at the end of every block, then in block 0 the
 * boot record and the root directory entry, each with its allocation entry. WriteEmptyVolume()
 * runs the steps, and a running offset passes from WriteBootRecord() to WriteRootDirectory() so
 * that the root entry lands right behind the record and its label. Writes return nonzero on
 * success, and the first failure ends the work. Nothing here asks the media to erase.
 */
#include "ffs2/formatwriters.h"

#include <cstring>

#include "allocationentry.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

namespace {

constexpr uint16_t SPARE_BLOCKS = 1;
// Block 0 holds the boot record, the root entry, their two allocation entries and the
// trailer.
constexpr uint32_t SMALLEST_BLOCK =
    BootRecord::SIZE + DirectoryEntry::SIZE + 2 * AllocationEntry::SIZE + BlockTrailer::SIZE;
// The boot record is given the block count in 16 bits.
constexpr uint32_t MOST_BLOCKS = 0xFFFF;
constexpr uint32_t ERASE_COUNT = 1;
// Must name the allocation entry WriteRootDirectory() writes: block 0, index 1.
constexpr EntryPointer ROOT_DIRECTORY = 0x00000001;
constexpr uint8_t BOOT_RECORD_ENTRY_BASE = 0x30;  // allocated, the root entry follows
constexpr uint8_t ROOT_ENTRY_BASE = 0xB0;         // allocated, last
constexpr char LABEL[] = "";

uint16_t Write(Ffs2Media& media, uint64_t offset, uint32_t length, const uint8_t* bytes) {
  return media.Write(static_cast<uint32_t>(offset), length, bytes);
}

uint16_t WriteTrailer(Ffs2Media& media, uint32_t block, uint32_t blockSize,
                      const BlockTrailer& trailer) {
  uint8_t bytes[BlockTrailer::SIZE];
  trailer.Encode(bytes);
  return Write(media, uint64_t{block + 1} * blockSize - BlockTrailer::SIZE, BlockTrailer::SIZE,
               bytes);
}

}  // namespace

// Logical numbers skip the spares, which sit straight after block 0. With one spare and four
// blocks, block 0 gets logical 0, block 1 is spare, and blocks 2 and 3 get 1 and 2.
uint16_t WriteBlockTrailers(Ffs2Media& media, uint16_t spareCount, uint32_t blockSize,
                            uint32_t blockCount) {
  uint16_t result = 1;
  uint16_t logical = 0;
  for (uint32_t block = 0; block < blockCount && result != 0; ++block) {
    BlockTrailer trailer;
    trailer.bootRecordPointer = NO_ENTRY;
    trailer.eraseCount = ERASE_COUNT;
    if (block != 0 && block <= spareCount) {
      trailer.logicalBlock = NO_LOGICAL_BLOCK;
      trailer.logicalBlockComplement = 0xFFFF;
      trailer.blockStatus = BLOCK_SPARE;
    } else {
      trailer.logicalBlock = logical;
      trailer.logicalBlockComplement = static_cast<uint16_t>(~logical);
      trailer.blockStatus = BLOCK_IN_USE;
      ++logical;
    }
    result = WriteTrailer(media, block, blockSize, trailer);
  }
  return result;
}

uint16_t WriteFormatAllocationEntry(Ffs2Media& media, uint32_t block, uint16_t index,
                                    uint32_t blockSize, uint8_t statusBase, uint16_t length,
                                    uint32_t offset) {
  AllocationEntry entry;
  // The two bases differ only in the top bit: 0x30 becomes 0x3F with an entry to follow, 0xB0
  // becomes 0xBF for the last.
  entry.allocStatus = static_cast<uint8_t>(statusBase | 0x0F);
  entry.SetOffset(offset);
  entry.length = length;
  uint8_t bytes[AllocationEntry::SIZE];
  entry.Encode(bytes);
  return Write(media, AllocationEntryOffset(uint64_t{block} * blockSize, blockSize, index),
               AllocationEntry::SIZE, bytes);
}

uint16_t WriteBootRecord(Ffs2Media& media, uint16_t spareCount, uint32_t blockSize,
                         uint32_t blockCount, uint32_t* offset) {
  const uint16_t labelLength = static_cast<uint16_t>(std::strlen(LABEL));
  BootRecord record;
  record.blockCount = static_cast<uint16_t>(blockCount);
  record.spareBlockCount = spareCount;
  record.blockSize = blockSize;
  record.rootDirectory = ROOT_DIRECTORY;
  record.labelLength = labelLength;
  uint8_t bytes[BootRecord::SIZE];
  record.Encode(bytes);

  // Kept because *offset moves on before the allocation entry is written.
  const uint32_t recordOffset = *offset;
  if (!Write(media, *offset, BootRecord::SIZE, bytes)) return 0;
  *offset += BootRecord::SIZE;
  if (labelLength != 0) {
    if (!Write(media, *offset, labelLength, reinterpret_cast<const uint8_t*>(LABEL))) return 0;
    *offset += labelLength;
  }
  if (!WriteFormatAllocationEntry(media, 0, 0, blockSize, BOOT_RECORD_ENTRY_BASE,
                                  static_cast<uint16_t>(BootRecord::SIZE + labelLength),
                                  recordOffset))
    return 0;

  // Replaces the trailer WriteBlockTrailers() gave block 0, so it must come after it. Being last,
  // it names the boot record only once the record and its allocation entry are written; 0xFFFF is
  // the complement of logical block 0.
  BlockTrailer trailer;
  trailer.bootRecordPointer = MakeEntryPointer(0, 0);
  trailer.eraseCount = ERASE_COUNT;
  trailer.logicalBlock = 0;
  trailer.logicalBlockComplement = 0xFFFF;
  trailer.blockStatus = BLOCK_WITH_BOOT_RECORD;
  return WriteTrailer(media, 0, blockSize, trailer);
}

uint16_t WriteRootDirectory(Ffs2Media& media, uint32_t blockSize, uint32_t* offset) {
  DirectoryEntry root;
  root.status = STATUS_ROOT_DIRECTORY;
  root.sibling = NO_ENTRY;
  root.primary = NO_ENTRY;
  root.secondary = NO_ENTRY;
  root.attributes = ATTRIBUTE_DIRECTORY;
  root.time = 0;
  root.date = 0;
  root.reserved = 0;
  root.nameLength = NAME_LENGTH_WRITTEN;
  std::memcpy(root.name, "ROOT    ", NAME_BYTES);
  std::memcpy(root.extension, "   ", EXTENSION_BYTES);
  uint8_t bytes[DirectoryEntry::SIZE];
  root.Encode(bytes);
  if (!Write(media, *offset, DirectoryEntry::SIZE, bytes)) return 0;
  return WriteFormatAllocationEntry(media, 0, 1, blockSize, ROOT_ENTRY_BASE, DirectoryEntry::SIZE,
                                    *offset);
}

// The size check comes first and also keeps a zero blockSize out of the division. The division
// drops any remainder: 1000000 bytes in 65536-byte blocks give 15 blocks, and the tail is left
// unused.
bool Ffs2GeometryFits(uint32_t mediaSize, uint32_t blockSize) {
  if (blockSize < SMALLEST_BLOCK) return false;
  const uint32_t blockCount = mediaSize / blockSize;
  return blockCount >= 1 && blockCount <= MOST_BLOCKS;
}

// Divides by blockSize unchecked, so the geometry must have passed Ffs2GeometryFits().
uint16_t WriteEmptyVolume(Ffs2Media& media, uint32_t mediaSize, uint32_t blockSize) {
  const uint32_t blockCount = mediaSize / blockSize;
  uint32_t offset = 0;
  return WriteBlockTrailers(media, SPARE_BLOCKS, blockSize, blockCount) &&
         WriteBootRecord(media, SPARE_BLOCKS, blockSize, blockCount, &offset) &&
         WriteRootDirectory(media, blockSize, &offset);
}

}  // namespace ffs2
