/*
 * Answers which block new data should go to, from two trees over the same candidates: one by wear
 * rank, one by block number. A build runs Start, Record for each block, then Finish. Later writes
 * queue blocks through Changed, and the caller passes each block from TakeChanged back through
 * Update before it chooses again.
 */
#include "roomindex.h"

#include <algorithm>

namespace ffs2 {

void RoomIndex::Start(uint32_t blockCount) {
  built_ = false;
  spaces_.assign(blockCount, BlockSpace());
  rank_.assign(blockCount, NOT_RANKED);
  byRank_.clear();
  changed_.assign(blockCount, false);
  changedBlocks_.clear();
}

void RoomIndex::Record(uint32_t block, const BlockSpace& space, bool candidate) {
  if (block >= spaces_.size()) return;
  spaces_[block] = space;
  if (candidate) byRank_.push_back(block);
}

void RoomIndex::Finish() {
  // Recorded in block order, so a stable sort by wear keeps the lower block first among
  // equals.
  std::stable_sort(byRank_.begin(), byRank_.end(), [this](uint32_t a, uint32_t b) {
    return spaces_[a].trailer.eraseCount < spaces_[b].trailer.eraseCount;
  });
  byWear_.Reset(static_cast<uint32_t>(byRank_.size()));
  byBlock_.Reset(static_cast<uint32_t>(spaces_.size()));
  for (uint32_t rank = 0; rank < byRank_.size(); ++rank) {
    const uint32_t block = byRank_[rank];
    rank_[block] = rank;
    byWear_.Set(rank, spaces_[block].freeSpace);
    byBlock_.Set(block, spaces_[block].freeSpace);
  }
  built_ = true;
}

void RoomIndex::Forget() {
  built_ = false;
  changedBlocks_.clear();
  std::fill(changed_.begin(), changed_.end(), false);
}

void RoomIndex::Changed(uint32_t block) {
  // Before the index is built there is nothing to refresh, and the flag keeps a block from being
  // queued twice.
  if (!built_ || block >= changed_.size() || changed_[block]) return;
  changed_[block] = true;
  changedBlocks_.push_back(block);
}

std::vector<uint32_t> RoomIndex::TakeChanged() {
  std::vector<uint32_t> blocks;
  blocks.swap(changedBlocks_);
  for (uint32_t block : blocks) changed_[block] = false;
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

void RoomIndex::Update(uint32_t block, const BlockSpace& space) {
  if (block >= spaces_.size()) return;
  spaces_[block] = space;
  const uint32_t rank = rank_[block];
  // A block that was no candidate at Finish stays out of both trees, however much room it has.
  if (rank == NOT_RANKED) return;
  byWear_.Set(rank, space.freeSpace);
  byBlock_.Set(block, space.freeSpace);
}

BlockChoice RoomIndex::Choose(uint16_t size) const {
  BlockChoice choice;
  const uint32_t rank =
      byWear_.FirstWithAtLeast(std::max<uint64_t>(RoomFor(size), LEAST_ROOM_TAKEN));
  // When no candidate holds the full size, the lowest block with the least useful room is taken
  // instead, and the data has to be split.
  const uint32_t block =
      rank != RoomTree::NONE ? byRank_[rank] : byBlock_.FirstWithAtLeast(LEAST_ROOM_TAKEN);
  if (block == RoomTree::NONE) return choice;
  choice.found = true;
  choice.physicalBlock = block;
  choice.space = spaces_[block];
  return choice;
}

}  // namespace ffs2
