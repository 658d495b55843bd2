// Allocation: room for a structure or for file data in the block that should take it, and
// the allocation entry that claims it. Below it only the block map.
#pragma once

#include <cstdint>

#include "blockrooms.h"
#include "ffs2/entrypointer.h"
#include "ffs2/error.h"

namespace ffs2 {

class BlockMap;

class Allocator {
 public:
  // The block map must outlive the allocator.
  explicit Allocator(BlockMap& blocks) : blocks_(blocks), rooms_(blocks) {}

  // Room for `size` bytes in the least-worn block that has it; with mustFit clear and no
  // block having room, part of it in the first block with any. The caller writes the data.
  // NoSpace when no block has the room; BadStructure when the room the table claims holds
  // data (nothing is written over it); on a failed write none is granted.
  Error Allocate(uint16_t size, bool mustFit, EntryPointer* pointer, uint16_t* granted);

  // The room of physical block `block` (see ReadBlockSpace).
  BlockSpace SpaceOf(uint32_t block) { return rooms_.SpaceOf(block); }
  // The index of block room, or null while structures are not remembered.
  RoomIndex* Rooms() { return rooms_.Index(); }

 private:
  BlockMap& blocks_;
  BlockRooms rooms_;
};

}  // namespace ffs2
