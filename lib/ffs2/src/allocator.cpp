/*
 * Gives out block space by writing allocation entries. Allocate picks a block, checks that the
 * target bytes are erased and has Claim write the entry; AddAlias finds the block that holds
 * existing data and claims a further entry over part of it. Both build the returned pointer from
 * the block's logical number and the entry count read before the claim, which is the new entry's
 * index.
 */
#include "allocator.h"

#include <algorithm>

#include "allocationentry.h"
#include "bitclearing.h"
#include "blockchoice.h"
#include "blockmap.h"
#include "blockspace.h"

namespace ffs2 {

Error Allocator::Allocate(uint16_t size, bool mustFit, EntryPointer* pointer, uint16_t* granted) {
  const BlockChoice choice = ChooseBlock(rooms_, size);
  // The new table entry comes out of the same free space: 106 bytes free leave 100 for data. The
  // value means nothing until choice.found has been tested below.
  const uint32_t usable = choice.space.freeSpace - AllocationEntry::SIZE;
  if (!choice.found || (mustFit && usable < size)) return Error::NoSpace;
  // Without mustFit the request may be cut: 500 bytes asked with 100 usable grants 100. The
  // minimum never exceeds size, so it fits 16 bits.
  const uint16_t length = static_cast<uint16_t>(std::min<uint32_t>(size, usable));

  const uint64_t blockStart = uint64_t{choice.physicalBlock} * blocks_.BlockSize();
  // Room the table claims but that holds data is damage: nothing is written over it.
  if (const Error error =
          blocks_.ReadsErased(static_cast<uint32_t>(blockStart + choice.space.dataEnd), length);
      error != Error::None)
    return error;
  const Error error = Claim(choice.physicalBlock, choice.space, choice.space.dataEnd, length);
  if (error != Error::None) {
    *pointer = NO_ENTRY;
    *granted = 0;
    return error;
  }
  *pointer = MakeEntryPointer(choice.space.trailer.logicalBlock,
                              static_cast<uint16_t>(choice.space.entryCount));
  *granted = length;
  return Error::None;
}

Error Allocator::AddAlias(EntryPointer data, uint32_t skip, uint16_t length,
                          EntryPointer* alias) {
  const uint16_t logical = PointerBlock(data);
  if (logical == NO_LOGICAL_BLOCK) return Error::BadStructure;
  uint32_t block = 0;
  if (const Error error = blocks_.FindPhysicalBlock(logical, &block); error != Error::None)
    return error;
  const uint32_t blockSize = blocks_.BlockSize();
  const uint64_t blockStart = uint64_t{block} * blockSize;
  const uint32_t index = PointerIndex(data);
  if (!AllocationEntryInBlock(blockSize, index)) return Error::BadStructure;
  uint8_t bytes[AllocationEntry::SIZE];
  if (const Error error =
          blocks_.Read(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index)),
                       AllocationEntry::SIZE, bytes);
      error != Error::None)
    return error;
  // The sum is taken in 64 bits, so a large skip cannot wrap past the comparison with dataEnd.
  const uint64_t offset = uint64_t{AllocationEntry::Decode(bytes).Offset()} + skip;
  const BlockSpace space = rooms_.SpaceOf(block);
  // The aliased range must end within the data already in the block; only the entry itself needs
  // free space.
  if (space.freeSpace < LEAST_ROOM_TAKEN || offset + length > space.dataEnd) return Error::NoSpace;
  if (const Error error = Claim(block, space, static_cast<uint32_t>(offset), length);
      error != Error::None)
    return error;
  *alias = MakeEntryPointer(space.trailer.logicalBlock, static_cast<uint16_t>(space.entryCount));
  return Error::None;
}

Error Allocator::Claim(uint32_t block, const BlockSpace& space, uint32_t offset,
                       uint16_t length) {
  const uint32_t blockSize = blocks_.BlockSize();
  const uint64_t blockStart = uint64_t{block} * blockSize;
  const uint32_t index = space.entryCount;
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(offset);
  entry.length = length;
  uint8_t bytes[AllocationEntry::SIZE];
  entry.Encode(bytes);
  const auto slot = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index));
  // The new entry goes first. If this write fails, the entry before it has not been touched and
  // still carries the last mark.
  Error error = blocks_.Write(slot, AllocationEntry::SIZE, bytes);
  // Entry 0 has no entry before it whose mark could be cleared.
  if (error == Error::None && index != 0) {
    // The mark is cleared from the entry as the card holds it: only that bit changes.
    const auto at = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index - 1));
    error = blocks_.Read(at, AllocationEntry::SIZE, bytes);
    if (error == Error::None) {
      AllocationEntry previous = AllocationEntry::Decode(bytes);
      ClearLastEntry(&previous);
      previous.Encode(bytes);
      error = blocks_.Write(at, AllocationEntry::SIZE, bytes);
    }
  }
  return error;
}

}  // namespace ffs2
