// The room of every block as allocation weighs it, kept with the remembered structures:
// the blocks that may take new data ordered as allocation prefers them (least worn first,
// the lower block on equal wear) and in block order, so that a choice does not look at
// every block. A write makes its blocks' room unknown until they are read again; a write
// into a trailer can change which blocks may be chosen at all, and then the whole index
// is worked out again.
#pragma once

#include <cstdint>
#include <vector>

#include "blockspace.h"
#include "roomtree.h"

namespace ffs2 {

class RoomIndex {
 public:
  // A new working-out of `blockCount` blocks, every block recorded once in ascending
  // order, then finished.
  void Start(uint32_t blockCount);
  // `candidate`: the trailer lets the block take new data (usable, numbered, and the
  // first usable block to carry its number).
  void Record(uint32_t block, const BlockSpace& space, bool candidate);
  void Finish();
  bool Built() const { return built_; }
  // Nothing is relied on any more. What was recorded stays readable until the next
  // Start, for a choice under way.
  void Forget();

  // A write in the block left its trailer alone: its room is read again before the next
  // choice.
  void Changed(uint32_t block);
  // The blocks changed since the last call, in ascending order.
  std::vector<uint32_t> TakeChanged();
  void Update(uint32_t block, const BlockSpace& space);

  uint32_t BlockCount() const { return static_cast<uint32_t>(spaces_.size()); }
  const BlockSpace& Space(uint32_t block) const { return spaces_[block]; }
  // The choice the walk over every block would make on the recorded rooms.
  BlockChoice Choose(uint16_t size) const;

 private:
  static constexpr uint32_t NOT_RANKED = 0xFFFFFFFF;

  bool built_ = false;
  std::vector<BlockSpace> spaces_;
  std::vector<uint32_t> rank_;    // by block: place among the candidates by wear
  std::vector<uint32_t> byRank_;  // the candidates, least worn first
  RoomTree byWear_;               // free space of the candidates by rank
  RoomTree byBlock_;              // free space of the candidates by block, 0 for the others
  std::vector<bool> changed_;
  std::vector<uint32_t> changedBlocks_;
};

}  // namespace ffs2
