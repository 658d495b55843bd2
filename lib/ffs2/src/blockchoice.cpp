#include "blockchoice.h"

#include <vector>

#include "blockrooms.h"
#include "blocktrailer.h"
#include "roomindex.h"

namespace ffs2 {

namespace {

// The choice made by looking at every block in ascending order.
class ChoiceWalk {
 public:
  explicit ChoiceWalk(uint16_t size) : room_(RoomFor(size)), numberSeen_(0x10000, false) {}

  // True when the block's trailer lets it take new data.
  bool Consider(uint32_t block, const BlockSpace& space) {
    if (!space.trailerRead || !space.trailer.IsUsable()) return false;
    const uint16_t number = space.trailer.logicalBlock;
    const bool firstWithNumber = !numberSeen_[number];
    numberSeen_[number] = true;
    if (!firstWithNumber || number == NO_LOGICAL_BLOCK) return false;
    if (space.freeSpace < LEAST_ROOM_TAKEN) return true;
    const bool hasRoom = space.freeSpace >= room_;
    const bool take =
        hasRoom ? (!takenWithRoom_ || space.trailer.eraseCount < leastWear_) : !choice.found;
    if (!take) return true;
    choice.found = true;
    choice.physicalBlock = block;
    choice.space = space;
    if (hasRoom) {
      takenWithRoom_ = true;
      leastWear_ = space.trailer.eraseCount;
    }
    return true;
  }

  BlockChoice choice;

 private:
  uint64_t room_;
  std::vector<bool> numberSeen_;
  bool takenWithRoom_ = false;
  uint32_t leastWear_ = 0;
};

// Every block read (or taken from the rooms remembered) in ascending order; the
// index, when there is one, records them all.
BlockChoice WalkEveryBlock(BlockRooms& rooms, uint16_t size, RoomIndex* index) {
  ChoiceWalk walk(size);
  if (index != nullptr) index->Start(rooms.BlockCount());
  for (uint32_t block = 0; block < rooms.BlockCount(); ++block) {
    const BlockSpace space = rooms.SpaceOf(block);
    const bool candidate = walk.Consider(block, space);
    if (index != nullptr) index->Record(block, space, candidate);
  }
  // A read that failed on media that stopped answering has dropped the index.
  if (index != nullptr && rooms.Index() == index) index->Finish();
  return walk.choice;
}

// A read of a changed block failed on media that stopped answering, and nothing is
// remembered any more: the walk over every block goes on from that block as it
// would have, the blocks before it as they were remembered, the later ones read again.
BlockChoice FinishWalkAfterForgetting(BlockRooms& rooms, uint16_t size, const RoomIndex& index,
                                      uint32_t failedBlock, const BlockSpace& failedSpace) {
  ChoiceWalk walk(size);
  for (uint32_t block = 0; block < failedBlock; ++block) walk.Consider(block, index.Space(block));
  walk.Consider(failedBlock, failedSpace);
  for (uint32_t block = failedBlock + 1; block < rooms.BlockCount(); ++block)
    walk.Consider(block, rooms.SpaceOf(block));
  return walk.choice;
}

}  // namespace

BlockChoice ChooseBlock(BlockRooms& rooms, uint16_t size) {
  RoomIndex* index = rooms.Index();
  if (index == nullptr || !index->Built()) return WalkEveryBlock(rooms, size, index);
  // Blocks not written since they were read give what is remembered without a
  // read; the changed ones are read in the order the walk over every block reads them.
  for (uint32_t block : index->TakeChanged()) {
    const BlockSpace space = rooms.SpaceOf(block);
    if (rooms.Index() != index) return FinishWalkAfterForgetting(rooms, size, *index, block, space);
    index->Update(block, space);
  }
  return index->Choose(size);
}

}  // namespace ffs2
