/*
 * Picks a block in one pass in ascending order, asking the volume for each block's space and
 * keeping the best candidate so far. When no block qualifies, found stays false.
 */
#include "ffs2/blockchoice.h"

#include <vector>

#include "ffs2/ffs2volume.h"

namespace {

constexpr uint16_t NO_LOGICAL_BLOCK = 0xFFFF;

}  // namespace

BlockChoice ChooseBlock(Ffs2Volume& volume, uint16_t size) {
  const uint64_t room = uint64_t{size} + AllocationEntry::SIZE;
  std::vector<bool> numberSeen(0x10000, false);
  BlockChoice choice;
  bool takenWithRoom = false;
  uint32_t leastWear = 0;
  for (uint32_t block = 0; block < volume.BlockCount(); ++block) {
    const BlockSpace space = volume.SpaceOfBlock(block);
    if (!space.trailerRead || !space.trailer.IsUsable()) continue;
    const uint16_t number = space.trailer.logicalBlock;
    const bool firstWithNumber = !numberSeen[number];
    // Marked before the space test, so even a full block hides later blocks with its number.
    numberSeen[number] = true;
    if (!firstWithNumber || number == NO_LOGICAL_BLOCK) continue;
    if (space.freeSpace <= AllocationEntry::SIZE) continue;
    const bool hasRoom = space.freeSpace >= room;
    // A partial block 0 gives way to block 2 with room and wear 9, then to block 3 with wear 5;
    // block 4 with wear 5 changes nothing.
    const bool take =
        hasRoom ? (!takenWithRoom || space.trailer.eraseCount < leastWear) : !choice.found;
    if (!take) continue;
    choice.found = true;
    choice.physicalBlock = block;
    choice.space = space;
    if (hasRoom) {
      takenWithRoom = true;
      leastWear = space.trailer.eraseCount;
    }
  }
  return choice;
}
