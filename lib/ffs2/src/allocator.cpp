#include "allocator.h"

#include <algorithm>

#include "bitclearing.h"
#include "blockchoice.h"
#include "blockmap.h"

namespace ffs2 {

Error Allocator::Allocate(uint16_t size, bool mustFit, EntryPointer* pointer, uint16_t* granted) {
  const BlockChoice choice = ChooseBlock(rooms_, size);
  const uint32_t usable = choice.space.freeSpace - AllocationEntry::SIZE;
  if (!choice.found || (mustFit && usable < size)) return Error::NoSpace;
  const uint16_t length = static_cast<uint16_t>(std::min<uint32_t>(size, usable));

  // The new entry is written marked last before the old last entry gives up its mark, so
  // the table always has an end.
  const uint32_t blockSize = blocks_.BlockSize();
  const uint64_t blockStart = uint64_t{choice.physicalBlock} * blockSize;
  const uint32_t index = choice.space.entryCount;
  const auto slot = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index));
  // Room the table claims but that holds data is damage: nothing is written over it. (The
  // slot was found erased when the table was read.)
  if (const Error error =
          blocks_.ReadsErased(static_cast<uint32_t>(blockStart + choice.space.dataEnd), length);
      error != Error::None)
    return error;
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(choice.space.dataEnd);
  entry.length = length;
  uint8_t bytes[AllocationEntry::SIZE];
  entry.Encode(bytes);
  Error error = blocks_.Write(slot, AllocationEntry::SIZE, bytes);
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
  if (error != Error::None) {
    *pointer = NO_ENTRY;
    *granted = 0;
    return error;
  }
  *pointer = MakeEntryPointer(choice.space.trailer.logicalBlock, static_cast<uint16_t>(index));
  *granted = length;
  return Error::None;
}

}  // namespace ffs2
