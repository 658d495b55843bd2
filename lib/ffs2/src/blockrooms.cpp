/*
 * Keeps a BlockSpace per block and refreshes it lazily. SpaceOf, Kept and Index each run CatchUp
 * first, which replays the logged writes through Written. Written only marks what is stale;
 * SpaceOf is the one that reads the media again and stores the result. When the map's generation
 * changes, or the log no longer reaches back to read_, everything kept is forgotten.
 */
#include "blockrooms.h"

#include <algorithm>

#include "blockmap.h"

namespace ffs2 {

BlockRooms::BlockRooms(BlockMap& blocks) : blocks_(blocks), reader_(blocks.AddWriteReader()) {}

uint32_t BlockRooms::BlockCount() const {
  return blocks_.BlockCount();
}

// Starts at the log's end: with no room kept, earlier writes have nothing left to invalidate. A
// count of 0 turns keeping off, and SpaceOf then reads the media on each call.
void BlockRooms::Reset(uint32_t blockCount) {
  spaces_.assign(blockCount, std::nullopt);
  changedFrom_.assign(blockCount, UNCHANGED);
  rooms_.Forget();
  read_ = blocks_.Writes().End();
}

void BlockRooms::CatchUp() {
  if (!started_ || generation_ != blocks_.Generation()) {
    started_ = true;
    generation_ = blocks_.Generation();
    Reset(blocks_.Remembering() ? blocks_.BlockCount() : 0);
    return;
  }
  const WriteLog& log = blocks_.Writes();
  // With part of the log gone, which blocks were written is unknown, so no kept room can be relied
  // on.
  if (!log.Holds(read_)) {
    Reset(static_cast<uint32_t>(spaces_.size()));
    return;
  }
  for (; read_ < log.End(); ++read_) Written(log.At(read_).offset, log.At(read_).length);
  blocks_.WritesTaken(reader_, read_);
}

void BlockRooms::Written(uint64_t offset, uint32_t length) {
  const uint32_t blockSize = blocks_.BlockSize();
  if (blockSize == 0 || length == 0) return;
  const uint64_t end = offset + length;
  for (uint64_t block = offset / blockSize; block < spaces_.size() && block * blockSize < end;
       ++block) {
    // With 65536-byte blocks, block 0 has its trailer at 65522. A write ending exactly there
    // reaches entry 0; one ending a byte later touches the trailer.
    const uint64_t trailerStart = (block + 1) * blockSize - BlockTrailer::SIZE;
    if (end > trailerStart) {
      spaces_[block].reset();
      changedFrom_[block] = UNCHANGED;
      rooms_.Forget();
    } else {
      // Entries are numbered down from the trailer: the highest byte written lies in the
      // lowest entry reached.
      const auto entry = static_cast<uint32_t>((trailerStart - end) / AllocationEntry::SIZE);
      changedFrom_[block] = std::min(changedFrom_[block], entry);
      rooms_.Changed(static_cast<uint32_t>(block));
    }
  }
}

BlockSpace BlockRooms::SpaceOf(uint32_t block) {
  CatchUp();
  const bool kept = block < spaces_.size() && spaces_[block].has_value();
  if (kept && changedFrom_[block] == UNCHANGED) return *spaces_[block];
  const BlockSpace space =
      kept ? ReadChangedBlockSpace(blocks_, block, BlockSpace(*spaces_[block]), changedFrom_[block])
           : ReadBlockSpace(blocks_, block);
  // A read that failed on media that stopped answering ended remembering.
  CatchUp();
  // The second CatchUp may have emptied spaces_, so the bound is tested again; the room is then
  // returned without being kept.
  if (block < spaces_.size()) {
    spaces_[block] = space;
    changedFrom_[block] = UNCHANGED;
  }
  return space;
}

const BlockSpace* BlockRooms::Kept(uint32_t block, uint32_t* changedFrom) {
  CatchUp();
  // Null also covers a block whose room has not been read since the last reset or trailer write.
  if (block >= spaces_.size() || !spaces_[block]) return nullptr;
  *changedFrom = changedFrom_[block];
  return &*spaces_[block];
}

RoomIndex* BlockRooms::Index() {
  CatchUp();
  return spaces_.empty() ? nullptr : &rooms_;
}

}  // namespace ffs2
