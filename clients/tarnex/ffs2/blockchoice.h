// Which block new data goes to: the least-worn block with room, else part of the data in
// the first block with any room at all.
#pragma once

#include <cstdint>

#include "ffs2/blockspace.h"

class Ffs2Volume;

struct BlockChoice {
  bool found = false;
  uint32_t physicalBlock = 0;
  BlockSpace space;
};

// Room for `size` bytes: the data and its allocation entry.
inline uint64_t RoomFor(uint16_t size) {
  return uint64_t{size} + AllocationEntry::SIZE;
}
// A block with no more than an allocation entry's room takes nothing.
constexpr uint32_t LEAST_ROOM_TAKEN = AllocationEntry::SIZE + 1;

// Room for `size` bytes means free space of at least size + 6 (the data and its
// allocation entry). Equal wear keeps the lower block. A block whose logical number an
// earlier usable block already carries is never chosen: pointers into it would reach
// that other block. A volume that remembers its structures keeps the room of its blocks
// in an index and reads again only the blocks written since the last choice, in the order
// and with the result of the walk over every block.
BlockChoice ChooseBlock(Ffs2Volume& volume, uint16_t size);
