/*
 * Caches what was read from each block and drops it as writes arrive. A write that reaches a
 * trailer discards the block's facts, the logical map and the room index. A write below it only
 * marks the room as outdated, so the old room can still serve as a starting point for a new
 * reading.
 */
#include "structurememo.h"

#include <algorithm>

namespace ffs2 {

void StructureMemo::Reset(uint32_t blockCount, uint32_t blockSize) {
  blockSize_ = blockSize;
  trailers_.assign(blockCount, std::nullopt);
  spaces_.assign(blockCount, std::nullopt);
  changedFrom_.assign(blockCount, UNCHANGED);
  map_.reset();
  rooms_.Forget();
}

void StructureMemo::Written(uint64_t offset, uint32_t length) {
  if (blockSize_ == 0 || length == 0) return;
  const uint64_t end = offset + length;
  for (uint64_t block = offset / blockSize_; block < trailers_.size() && block * blockSize_ < end;
       ++block) {
    // The trailer fills the last bytes of the block, so a write ending exactly at trailerStart
    // does not touch it and gives entry 0.
    const uint64_t trailerStart = (block + 1) * blockSize_ - BlockTrailer::SIZE;
    if (end > trailerStart) {
      spaces_[block].reset();
      changedFrom_[block] = UNCHANGED;
      trailers_[block].reset();
      map_.reset();
      rooms_.Forget();
    } else {
      // Entries are numbered down from the trailer: the highest byte written lies in the
      // lowest entry reached.
      const auto entry = static_cast<uint32_t>((trailerStart - end) / AllocationEntry::SIZE);
      // Keeps the minimum over several writes: entries 7, then 3, then 5 leave 3.
      changedFrom_[block] = std::min(changedFrom_[block], entry);
      rooms_.Changed(static_cast<uint32_t>(block));
    }
  }
}

std::optional<std::optional<BlockTrailer>> StructureMemo::Trailer(uint32_t block) const {
  // An empty outer value means not remembered, which differs from a remembered failed read.
  return block < trailers_.size() ? trailers_[block] : std::nullopt;
}

void StructureMemo::SetTrailer(uint32_t block, std::optional<BlockTrailer> trailer) {
  if (block < trailers_.size()) trailers_[block] = trailer;
}

const BlockSpace* StructureMemo::Space(uint32_t block) const {
  return block < spaces_.size() && spaces_[block] && changedFrom_[block] == UNCHANGED
             ? &*spaces_[block]
             : nullptr;
}

void StructureMemo::SetSpace(uint32_t block, const BlockSpace& space) {
  if (block >= spaces_.size()) return;
  spaces_[block] = space;
  changedFrom_[block] = UNCHANGED;
}

const BlockSpace* StructureMemo::EarlierSpace(uint32_t block, uint32_t* changedFrom) const {
  if (block >= spaces_.size() || !spaces_[block] || changedFrom_[block] == UNCHANGED)
    return nullptr;
  *changedFrom = changedFrom_[block];
  return &*spaces_[block];
}

StructureMemo::LogicalMap& StructureMemo::Map() {
  if (!map_) {
    map_.emplace();
    // One slot for each 16-bit logical number.
    map_->firstBlock.assign(0x10000, NO_BLOCK);
  }
  return *map_;
}

}  // namespace ffs2
