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

// Room for `size` bytes means free space of at least size + 6 (the data and its
// allocation entry). Equal wear keeps the lower block. A block whose logical number an
// earlier usable block already carries is never chosen: pointers into it would reach
// that other block.
BlockChoice ChooseBlock(Ffs2Volume& volume, uint16_t size);
