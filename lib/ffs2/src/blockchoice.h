// Which block new data goes to: the least-worn block with room, else part of the data in
// the first block with any room at all.
#pragma once

#include <cstdint>

#include "blockspace.h"

namespace ffs2 {

class BlockRooms;

// Room for `size` bytes means free space of at least size + 6 (the data and its
// allocation entry). Equal wear keeps the lower block. A block whose logical number an
// earlier usable block already carries is never chosen: pointers into it would reach
// that other block. While structures are remembered, BlockRooms keeps the room of its blocks
// in an index and reads again only the blocks written since the last choice, in the order
// and with the result of the walk over every block.
BlockChoice ChooseBlock(BlockRooms& rooms, uint16_t size);

}  // namespace ffs2
