// The room of each block as allocation last read it, and the index it chooses blocks by,
// kept while the block map remembers structures. Before answering, it reads the block map's
// log of writes since it last looked: a write below a block's trailer makes the room of
// that block be read again (only the allocation entries it reached, while the page cache
// keeps the rest), a write into a trailer makes every room be worked out again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blockspace.h"
#include "roomindex.h"
#include "writelog.h"

namespace ffs2 {

class BlockMap;

class BlockRooms {
 public:
  // The block map must outlive the rooms.
  explicit BlockRooms(BlockMap& blocks);

  uint32_t BlockCount() const;
  // The room of physical block `block` (see ReadBlockSpace).
  BlockSpace SpaceOf(uint32_t block);
  // The index of block room, or null while the block map does not remember structures.
  RoomIndex* Index();

  static constexpr uint32_t UNCHANGED = 0xFFFFFFFF;
  // The room kept for the block, or null; `*changedFrom` is the lowest allocation entry
  // written since it was read, UNCHANGED for none.
  const BlockSpace* Kept(uint32_t block, uint32_t* changedFrom);

 private:
  void CatchUp();
  void Reset(uint32_t blockCount);
  void Written(uint64_t offset, uint32_t length);

  BlockMap& blocks_;
  size_t reader_;  // of the block map's writes
  uint64_t generation_ = 0;
  bool started_ = false;
  WriteLog::Position read_ = 0;  // the writes before it are taken into account
  std::vector<std::optional<BlockSpace>> spaces_;
  std::vector<uint32_t> changedFrom_;  // by block: lowest entry written since its room was read
  RoomIndex rooms_;
};

}  // namespace ffs2
