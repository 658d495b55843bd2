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

  // A second allocation entry over data already on the card: the `length` bytes that start
  // `skip` bytes into the data at `data`, named again without copying them, in the block
  // that holds them. Readers take a structure's bytes from its allocation entry's offset,
  // whatever else points there; the block's room is unchanged but for the entry itself.
  // NoSpace when that block has no room for another entry; the caller then copies the bytes.
  Error AddAlias(EntryPointer data, uint32_t skip, uint16_t length, EntryPointer* alias);
  // The room of physical block `block` (see ReadBlockSpace).
  BlockSpace SpaceOf(uint32_t block) { return rooms_.SpaceOf(block); }
  // The index of block room, or null while structures are not remembered.
  RoomIndex* Rooms() { return rooms_.Index(); }

 private:
  // Writes the entry for [offset, offset + length) of `block` into the next slot of its
  // table, marked last, then clears the mark of the entry before it: the table always has
  // an end. The slot was found erased when the table was read.
  Error Claim(uint32_t block, const BlockSpace& space, uint32_t offset, uint16_t length);

  BlockMap& blocks_;
  BlockRooms rooms_;
};

}  // namespace ffs2
