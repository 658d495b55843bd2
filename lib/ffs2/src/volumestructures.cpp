// Reading and writing structures through their EntryPointers: the logical block is looked
// up among the block trailers, the allocation entry gives the structure's offset.
#include "allocationentry.h"
#include "blockspace.h"
#include "blocktrailer.h"
#include "directoryindex.h"
#include "ffs2/ffs2volume.h"
#include "structurememo.h"

namespace ffs2 {

uint16_t Ffs2Volume::ReadTrailer(uint32_t block, BlockTrailer* trailer) {
  if (block >= blockCount_) return 0;
  if (const auto remembered = memo_->Trailer(block)) {
    if (!*remembered) return 0;
    *trailer = **remembered;
    return 1;
  }
  uint8_t bytes[BlockTrailer::SIZE];
  const uint64_t end = uint64_t{block + 1} * blockSize_;
  if (!ReadMedia(static_cast<uint32_t>(end - BlockTrailer::SIZE), BlockTrailer::SIZE, bytes)) {
    memo_->SetTrailer(block, std::nullopt);
    return 0;
  }
  *trailer = BlockTrailer::Decode(bytes);
  memo_->SetTrailer(block, *trailer);
  return 1;
}

BlockSpace Ffs2Volume::SpaceOfBlock(uint32_t block) {
  if (const BlockSpace* remembered = memo_->Space(block)) return *remembered;
  uint32_t changedFrom = 0;
  const BlockSpace* earlier = memo_->EarlierSpace(block, &changedFrom);
  // A copy: a read that fails may make the volume forget what it remembered.
  const BlockSpace space =
      earlier != nullptr ? ReadChangedBlockSpace(*this, block, BlockSpace(*earlier), changedFrom)
                         : ReadBlockSpace(*this, block);
  memo_->SetSpace(block, space);
  return space;
}

uint16_t Ffs2Volume::WriteCard(uint32_t offset, uint32_t length, const void* buffer) {
  const uint16_t result = WriteMedia(offset, length, buffer);
  memo_->Written(offset, length);
  directories_->Written(offset, length, buffer, result != 0, blockSize_);
  return result;
}

Ffs2Volume::Lookup Ffs2Volume::FindRememberedBlock(uint16_t logicalBlock, uint32_t* physicalBlock) {
  StructureMemo::LogicalMap& map = memo_->Map();
  while (map.firstBlock[logicalBlock] == StructureMemo::NO_BLOCK && !map.unreadable &&
         map.searched < blockCount_) {
    BlockTrailer trailer;
    if (!ReadTrailer(map.searched, &trailer)) {
      // The volume may have stopped remembering (and dropped the map) on the failure.
      if (!remember_) return Lookup::ReadFailed;
      map.unreadable = true;
      break;
    }
    uint32_t& first = map.firstBlock[trailer.logicalBlock];
    if (trailer.IsUsable() && first == StructureMemo::NO_BLOCK) first = map.searched;
    ++map.searched;
  }
  if (map.firstBlock[logicalBlock] != StructureMemo::NO_BLOCK) {
    *physicalBlock = map.firstBlock[logicalBlock];
    return Lookup::Found;
  }
  return map.unreadable ? Lookup::ReadFailed : Lookup::Absent;
}

// The first usable physical block, in ascending order, that carries the number.
Ffs2Volume::Lookup Ffs2Volume::FindPhysicalBlock(uint16_t logicalBlock, uint32_t* physicalBlock) {
  if (logicalBlock == NO_LOGICAL_BLOCK) return Lookup::Absent;
  if (remember_) return FindRememberedBlock(logicalBlock, physicalBlock);
  for (uint32_t block = 0; block < blockCount_; ++block) {
    BlockTrailer trailer;
    if (!ReadTrailer(block, &trailer)) return Lookup::ReadFailed;
    if (trailer.IsUsable() && trailer.logicalBlock == logicalBlock) {
      *physicalBlock = block;
      return Lookup::Found;
    }
  }
  return Lookup::Absent;
}

// Card address of the bytes [skip, skip + length) of the structure. A pointer to a block
// that is not there, an allocation entry beyond its block's table, or bytes beyond the
// block are a structure error; a failed read leaves the status alone.
bool Ffs2Volume::LocateBytes(EntryPointer pointer, uint32_t length, uint32_t skip,
                             uint32_t* address, EntryPlace* place) {
  uint32_t block = 0;
  switch (FindPhysicalBlock(PointerBlock(pointer), &block)) {
    case Lookup::Found: break;
    case Lookup::Absent: status = StatusBadStructure; return false;
    case Lookup::ReadFailed: return false;
  }
  const uint32_t index = PointerIndex(pointer);
  if (!AllocationEntryInBlock(blockSize_, index)) {
    status = StatusBadStructure;
    return false;
  }
  const uint64_t blockStart = uint64_t{block} * blockSize_;
  const auto allocation =
      static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize_, index));
  uint8_t bytes[AllocationEntry::SIZE];
  if (!ReadMedia(allocation, AllocationEntry::SIZE, bytes)) return false;
  const uint32_t offset = AllocationEntry::Decode(bytes).Offset();
  const uint64_t start = uint64_t{offset} + skip;
  if (start + length > blockSize_) {
    status = StatusBadStructure;
    return false;
  }
  *address = static_cast<uint32_t>(blockStart + start);
  if (place != nullptr) *place = EntryPlace{*address, allocation, offset};
  return true;
}

uint16_t Ffs2Volume::ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip) {
  uint32_t address = 0;
  if (!LocateBytes(pointer, length, skip, &address)) return 0;
  return ReadMedia(address, length, buffer) != 0 ? 1 : 0;
}

uint16_t Ffs2Volume::WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length,
                                uint32_t skip) {
  uint32_t address = 0;
  if (!LocateBytes(pointer, length, skip, &address)) return 0;
  return WriteCard(address, length, buffer) != 0 ? 1 : 0;
}

uint16_t Ffs2Volume::ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry) {
  uint8_t bytes[DirectoryEntry::SIZE];
  if (!ReadEntry(pointer, bytes, DirectoryEntry::SIZE)) return 0;
  *entry = DirectoryEntry::Decode(bytes);
  return 1;
}

uint16_t Ffs2Volume::ReadDirectoryEntryAt(EntryPointer pointer, DirectoryEntry* entry,
                                          EntryPlace* place) {
  uint32_t address = 0;
  uint8_t bytes[DirectoryEntry::SIZE];
  if (!LocateBytes(pointer, DirectoryEntry::SIZE, 0, &address, place) ||
      ReadMedia(address, DirectoryEntry::SIZE, bytes) == 0)
    return 0;
  *entry = DirectoryEntry::Decode(bytes);
  return 1;
}

uint16_t Ffs2Volume::WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry) {
  uint8_t bytes[DirectoryEntry::SIZE];
  entry.Encode(bytes);
  return WriteEntry(pointer, bytes, DirectoryEntry::SIZE);
}

uint16_t Ffs2Volume::ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry) {
  uint8_t bytes[FileInfoEntry::SIZE];
  if (!ReadEntry(pointer, bytes, FileInfoEntry::SIZE)) return 0;
  *entry = FileInfoEntry::Decode(bytes);
  return 1;
}

uint16_t Ffs2Volume::WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry) {
  uint8_t bytes[FileInfoEntry::SIZE];
  entry.Encode(bytes);
  return WriteEntry(pointer, bytes, FileInfoEntry::SIZE);
}

}  // namespace ffs2
