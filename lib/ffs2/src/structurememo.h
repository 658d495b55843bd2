// What a volume has worked out about its blocks (trailers, the room of each block, where
// each logical block lies, the index allocation chooses blocks by), kept while nothing is
// written there. Used while a command holds its card: only this process writes it, and
// every write goes through Written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blockspace.h"
#include "blocktrailer.h"
#include "roomindex.h"

namespace ffs2 {

// Where logical blocks lie: the first usable physical block carrying each number among the
// blocks searched so far, in ascending order, as a search for each number would find it.
// The search goes on only as far as a lookup needs.
struct LogicalBlockMap {
  std::vector<uint32_t> firstBlock;  // by logical number; NO_BLOCK when not met yet
  uint32_t searched = 0;             // blocks below this one have been searched
  bool unreadable = false;           // the trailer of block `searched` could not be read
};

class StructureMemo {
 public:
  static constexpr uint32_t NO_BLOCK = 0xFFFFFFFF;

  // Forgets everything; a volume of blockCount blocks of blockSize bytes.
  void Reset(uint32_t blockCount, uint32_t blockSize);
  // Forgets what a write of the range may have changed.
  void Written(uint64_t offset, uint32_t length);

  // A trailer read as it came back: nullopt inside when the read failed.
  std::optional<std::optional<BlockTrailer>> Trailer(uint32_t block) const;
  void SetTrailer(uint32_t block, std::optional<BlockTrailer> trailer);

  // The remembered room of the block, or null.
  const BlockSpace* Space(uint32_t block) const;
  void SetSpace(uint32_t block, const BlockSpace& space);
  // The room the block had before writes that left its trailer alone, or null; then
  // `changedFrom` is the lowest allocation entry index they reached.
  const BlockSpace* EarlierSpace(uint32_t block, uint32_t* changedFrom) const;

  using LogicalMap = LogicalBlockMap;
  // The map, made empty when there is none.
  LogicalMap& Map();

  // The index of block room, or null while nothing is remembered.
  RoomIndex* Rooms() { return trailers_.empty() ? nullptr : &rooms_; }

 private:
  uint32_t blockSize_ = 0;
  std::vector<std::optional<std::optional<BlockTrailer>>> trailers_;
  static constexpr uint32_t UNCHANGED = 0xFFFFFFFF;

  std::vector<std::optional<BlockSpace>> spaces_;
  std::vector<uint32_t> changedFrom_;  // by block: lowest entry written since its room was read
  std::optional<LogicalMap> map_;
  RoomIndex rooms_;
};

}  // namespace ffs2
