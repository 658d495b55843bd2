// How much room one block has for new data: its allocation table read from the top down.
#pragma once

#include <cstdint>

#include "ffs2/allocationentry.h"
#include "ffs2/blocktrailer.h"

class Ffs2Volume;

struct BlockSpace {
  bool trailerRead = false;
  BlockTrailer trailer;
  uint32_t entryCount = 0;    // entries in the table: the index the next one takes
  uint32_t dataEnd = 0;       // largest offset + length among the occupied entries
  uint32_t freeSpace = 0;     // 0 for a block that takes no new data
  AllocationEntry lastEntry;  // entry entryCount - 1, when there is one
};

// A block that is not usable or not eligible, whose table runs off the block without an
// end mark, or whose contents overlap, has no free space.
BlockSpace ReadBlockSpace(Ffs2Volume& volume, uint32_t block);
