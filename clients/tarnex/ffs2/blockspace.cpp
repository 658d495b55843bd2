#include "ffs2/blockspace.h"

#include "ffs2/ffs2volume.h"

namespace {

constexpr uint32_t MAX_ENTRY_INDEX = 0xFFFF;

// Scans entries from index 0 down to the first one marked last. False when the scan
// cannot finish inside the block or an entry cannot be read.
bool ScanTable(Ffs2Volume& volume, uint32_t block, BlockSpace* space) {
  const uint32_t blockSize = volume.BlockSize();
  const uint64_t blockStart = uint64_t{block} * blockSize;
  for (uint32_t index = 0; AllocationEntryInBlock(blockSize, index); ++index) {
    uint8_t bytes[AllocationEntry::SIZE];
    const uint64_t at = AllocationEntryOffset(blockStart, blockSize, index);
    if (!volume.ReadMedia(static_cast<uint32_t>(at), AllocationEntry::SIZE, bytes)) return false;
    const AllocationEntry entry = AllocationEntry::Decode(bytes);
    if (!entry.IsFree() && entry.DataEnd() > space->dataEnd) space->dataEnd = entry.DataEnd();
    if (!entry.IsLast()) continue;
    if (!entry.IsFree()) {
      space->entryCount = index + 1;
      space->lastEntry = entry;
      return true;
    }
    if (index == 0) {
      space->entryCount = 0;
      space->dataEnd = 0;
      return true;
    }
    // A free entry marked last further down ends nothing: the scan goes on.
  }
  return false;
}

}  // namespace

BlockSpace ReadBlockSpace(Ffs2Volume& volume, uint32_t block) {
  BlockSpace space;
  space.trailerRead = volume.ReadTrailer(block, &space.trailer) != 0;
  if (!space.trailerRead || !space.trailer.IsEligible()) return space;
  if (!ScanTable(volume, block, &space)) return space;
  // New data goes at the data end, whose offset must fit in 24 bits, and the new entry
  // takes the next index, which must fit in 16.
  if (space.dataEnd > MAX_BLOCK_OFFSET || space.entryCount > MAX_ENTRY_INDEX) return space;
  const uint64_t tableStart = uint64_t{volume.BlockSize()} - BlockTrailer::SIZE -
                              uint64_t{AllocationEntry::SIZE} * space.entryCount;
  if (tableStart > space.dataEnd)
    space.freeSpace = static_cast<uint32_t>(tableStart - space.dataEnd);
  return space;
}
