/*
 * Adds an allocation entry that names part of an existing extent. The logical block is resolved to
 * a physical one, the source entry gives the offset, and the block's room tells whether another
 * entry fits. The new entry is written as last before the old one loses its mark, and *alias is
 * set only once both steps have succeeded.
 */
#include "dataalias.h"

#include "allocationentry.h"
#include "bitclearing.h"
#include "blockspace.h"
#include "blocktrailer.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

namespace {

// The physical block a logical number names: the first usable one that carries it.
bool FindBlock(Ffs2Volume& volume, uint16_t logical, uint32_t* block) {
  // Spare blocks carry this number too, so a search for it would match one of them.
  if (logical == NO_LOGICAL_BLOCK) return false;
  for (uint32_t at = 0; at < volume.BlockCount(); ++at) {
    BlockTrailer trailer;
    // An unreadable trailer ends the search, since that block might be the first match.
    if (volume.ReadTrailer(at, &trailer) != Error::None) return false;
    if (trailer.IsUsable() && trailer.logicalBlock == logical) {
      *block = at;
      return true;
    }
  }
  return false;
}

}  // namespace

bool AliasData(Ffs2Volume& volume, EntryPointer data, uint32_t skip, uint16_t length,
               EntryPointer* alias) {
  uint32_t block = 0;
  if (!FindBlock(volume, PointerBlock(data), &block)) return false;
  const uint32_t blockSize = volume.BlockSize();
  const uint64_t blockStart = uint64_t{block} * blockSize;
  const uint32_t index = PointerIndex(data);
  if (!AllocationEntryInBlock(blockSize, index)) return false;
  uint8_t bytes[AllocationEntry::SIZE];
  if (volume.ReadMedia(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index)),
                       AllocationEntry::SIZE, bytes) != Error::None)
    return false;
  // Summed in 64 bits so that a large skip cannot wrap around and pass the range check below.
  const uint64_t offset = uint64_t{AllocationEntry::Decode(bytes).Offset()} + skip;
  // The new entry takes the next index; its slot was found erased when the room was read.
  const BlockSpace space = volume.SpaceOfBlock(block);
  // The range must end within the data already counted: offset 1000, skip 300 and length 200 need
  // a data end of at least 1500. Blocks with no usable table report no free space and stop here
  // too, as do those whose next index would exceed 16 bits.
  if (space.freeSpace < LEAST_ROOM_TAKEN || offset + length > space.dataEnd) return false;
  const uint32_t next = space.entryCount;
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(static_cast<uint32_t>(offset));
  entry.length = length;
  entry.Encode(bytes);
  // Written first so that the table always has an end mark. A cut before the old mark is cleared
  // leaves a written slot after it, which ReadBlockSpace treats as a block without room.
  if (volume.WriteCard(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, next)),
                       AllocationEntry::SIZE, bytes) != Error::None)
    return false;
  if (next != 0) {
    // The old last entry gives up its mark, as the card holds it.
    const auto at = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, next - 1));
    if (volume.ReadMedia(at, AllocationEntry::SIZE, bytes) != Error::None) return false;
    AllocationEntry previous = AllocationEntry::Decode(bytes);
    ClearLastEntry(&previous);
    previous.Encode(bytes);
    if (volume.WriteCard(at, AllocationEntry::SIZE, bytes) != Error::None) return false;
  }
  *alias = MakeEntryPointer(space.trailer.logicalBlock, static_cast<uint16_t>(next));
  return true;
}

}  // namespace ffs2
