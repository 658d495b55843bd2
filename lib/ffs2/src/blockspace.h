// How much room one block has for new data: its allocation table read from the top down.
#pragma once

#include <cstdint>

#include "allocationentry.h"
#include "blocktrailer.h"

namespace ffs2 {

class BlockMap;

struct BlockSpace {
  bool trailerRead = false;
  BlockTrailer trailer;
  uint32_t entryCount = 0;    // entries in the table: the index the next one takes
  uint32_t dataEnd = 0;       // largest offset + length among the occupied entries
  uint32_t freeSpace = 0;     // 0 for a block that takes no new data
  AllocationEntry lastEntry;  // entry entryCount - 1, when there is one
  // The table was read down to its end: the entry at tableEnd, whose predecessors give
  // the data end dataEndBeforeTableEnd.
  bool tableRead = false;
  uint32_t tableEnd = 0;
  uint32_t dataEndBeforeTableEnd = 0;
};

// The block new data goes to, and its room.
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

// A block that is not usable or not eligible, whose table runs off the block without an
// end mark, whose contents overlap, or whose last mark is followed by a slot already
// written, has no free space.
BlockSpace ReadBlockSpace(BlockMap& blocks, uint32_t block);
// The same, when `earlier` was read and since then only allocation entries from index
// `changedFrom` on (and bytes below the table) were written: the entries above are not
// read again while the media keeps them.
BlockSpace ReadChangedBlockSpace(BlockMap& blocks, uint32_t block, const BlockSpace& earlier,
                                 uint32_t changedFrom);

}  // namespace ffs2
