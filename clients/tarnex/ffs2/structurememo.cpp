/*
 * Remembers decoded trailers and space figures per block, plus one logical map, so they need not
 * be worked out again. Reset sizes the tables for a card, and Written must then hear of writes so
 * that stale answers are dropped.
 */
#include "ffs2/structurememo.h"

void StructureMemo::Reset(uint32_t blockCount, uint32_t blockSize) {
  blockSize_ = blockSize;
  trailers_.assign(blockCount, std::nullopt);
  spaces_.assign(blockCount, std::nullopt);
  map_.reset();
  rooms_.Forget();
}

void StructureMemo::Written(uint64_t offset, uint32_t length) {
  if (blockSize_ == 0 || length == 0) return;
  const uint64_t end = offset + length;
  // With blocks of 65,536 bytes, a 10-byte write at 65,530 touches blocks 0 and 1.
  for (uint64_t block = offset / blockSize_; block < trailers_.size() && block * blockSize_ < end;
       ++block) {
    spaces_[block].reset();
    const uint64_t trailerStart = (block + 1) * blockSize_ - BlockTrailer::SIZE;
    // The trailer ends the block. A write reaching it may change the block's numbering, so
    // card-wide knowledge goes too.
    if (end > trailerStart) {
      trailers_[block].reset();
      map_.reset();
      rooms_.Forget();
    } else {
      rooms_.Changed(static_cast<uint32_t>(block));
    }
  }
}

// An empty outer value means nothing is remembered; an outer value holding an empty one is a
// remembered absence.
std::optional<std::optional<BlockTrailer>> StructureMemo::Trailer(uint32_t block) const {
  return block < trailers_.size() ? trailers_[block] : std::nullopt;
}

void StructureMemo::SetTrailer(uint32_t block, std::optional<BlockTrailer> trailer) {
  if (block < trailers_.size()) trailers_[block] = trailer;
}

const BlockSpace* StructureMemo::Space(uint32_t block) const {
  return block < spaces_.size() && spaces_[block] ? &*spaces_[block] : nullptr;
}

void StructureMemo::SetSpace(uint32_t block, const BlockSpace& space) {
  if (block < spaces_.size()) spaces_[block] = space;
}

StructureMemo::LogicalMap& StructureMemo::Map() {
  if (!map_) {
    map_.emplace();
    // One slot for each 16-bit number.
    map_->firstBlock.assign(0x10000, NO_BLOCK);
  }
  return *map_;
}
