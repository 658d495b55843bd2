#include "blockspace.h"

#include <algorithm>

#include "bitclearing.h"
#include "blockmap.h"

namespace ffs2 {

namespace {

constexpr uint32_t MAX_ENTRY_INDEX = 0xFFFF;

// Scans entries from index `from` (the entries above it ending nothing and giving the
// data end already in `space`) down to the first one marked last. False when the scan
// cannot finish inside the block or an entry cannot be read.
bool ScanTable(BlockMap& blocks, uint32_t block, uint32_t from, BlockSpace* space) {
  const uint32_t blockSize = blocks.BlockSize();
  const uint64_t blockStart = uint64_t{block} * blockSize;
  for (uint32_t index = from; AllocationEntryInBlock(blockSize, index); ++index) {
    uint8_t bytes[AllocationEntry::SIZE];
    const uint64_t at = AllocationEntryOffset(blockStart, blockSize, index);
    if (blocks.Read(static_cast<uint32_t>(at), AllocationEntry::SIZE, bytes) != Error::None)
      return false;
    const AllocationEntry entry = AllocationEntry::Decode(bytes);
    const uint32_t dataEndBefore = space->dataEnd;
    if (!entry.IsFree() && entry.DataEnd() > space->dataEnd) space->dataEnd = entry.DataEnd();
    if (!entry.IsLast()) continue;
    if (!entry.IsFree()) {
      space->entryCount = index + 1;
      space->lastEntry = entry;
    } else if (index == 0) {
      space->entryCount = 0;
      space->dataEnd = 0;
    } else {
      // A free entry marked last further down ends nothing: the scan goes on.
      continue;
    }
    space->tableRead = true;
    space->tableEnd = index;
    space->dataEndBeforeTableEnd = dataEndBefore;
    return true;
  }
  return false;
}

// The room left between the data end and the table.
void WeighRoom(uint32_t blockSize, BlockSpace* space) {
  // New data goes at the data end, whose offset must fit in 24 bits, and the new entry
  // takes the next index, which must fit in 16.
  if (space->dataEnd > MAX_BLOCK_OFFSET || space->entryCount > MAX_ENTRY_INDEX) return;
  const uint64_t tableStart = uint64_t{blockSize} - BlockTrailer::SIZE -
                              uint64_t{AllocationEntry::SIZE} * space->entryCount;
  if (tableStart > space->dataEnd)
    space->freeSpace = static_cast<uint32_t>(tableStart - space->dataEnd);
}

// A table whose last mark is followed by a written slot was left so by a cut between
// writing a new last entry and clearing the old mark, or is damaged: the written slot, and
// what it may hold, is in use, so the block is read as used and gives no room. Only the
// slot the next entry would take is looked at: it lies in the room the table leaves.
void PassOverWrittenSlot(BlockMap& blocks, uint32_t block, BlockSpace* space) {
  if (space->freeSpace < LEAST_ROOM_TAKEN) return;
  const uint64_t blockStart = uint64_t{block} * blocks.BlockSize();
  uint8_t bytes[AllocationEntry::SIZE];
  const uint64_t at = AllocationEntryOffset(blockStart, blocks.BlockSize(), space->entryCount);
  const bool read =
      blocks.Read(static_cast<uint32_t>(at), AllocationEntry::SIZE, bytes) == Error::None;
  if (read && AllErased(bytes, AllocationEntry::SIZE)) return;
  space->freeSpace = 0;
  space->tableRead = false;
}

}  // namespace

BlockSpace ReadBlockSpace(BlockMap& blocks, uint32_t block) {
  BlockSpace space;
  space.trailerRead = blocks.ReadTrailer(block, &space.trailer) == Error::None;
  if (!space.trailerRead || !space.trailer.IsEligible()) return space;
  if (!ScanTable(blocks, block, 0, &space)) return space;
  WeighRoom(blocks.BlockSize(), &space);
  PassOverWrittenSlot(blocks, block, &space);
  return space;
}

BlockSpace ReadChangedBlockSpace(BlockMap& blocks, uint32_t block, const BlockSpace& earlier,
                                 uint32_t changedFrom) {
  // The scan from the top meets the unchanged entries as before: past the earlier end
  // nothing it reads has changed, and up to the entry before that end their data end is
  // known.
  if (!earlier.tableRead || changedFrom < earlier.tableEnd) return ReadBlockSpace(blocks, block);
  const uint32_t kept = std::min(changedFrom, earlier.tableEnd + 1);
  const uint32_t blockSize = blocks.BlockSize();
  const uint64_t top = uint64_t{block + 1} * blockSize - BlockTrailer::SIZE;
  BlockSpace space;
  space.trailerRead = blocks.ReadTrailer(block, &space.trailer) == Error::None;
  if (!space.trailerRead || !space.trailer.IsEligible() ||
      !blocks.PassOverKept(static_cast<uint32_t>(top - uint64_t{AllocationEntry::SIZE} * kept),
                           AllocationEntry::SIZE * kept, AllocationEntry::SIZE))
    return ReadBlockSpace(blocks, block);
  if (kept > earlier.tableEnd) return earlier;
  space.dataEnd = earlier.dataEndBeforeTableEnd;
  if (!ScanTable(blocks, block, kept, &space)) return space;
  WeighRoom(blockSize, &space);
  PassOverWrittenSlot(blocks, block, &space);
  return space;
}

}  // namespace ffs2
