// Allocating space for a structure or for file data.
#include <algorithm>

#include "ffs2/bitclearing.h"
#include "ffs2/blockchoice.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::Allocate(EntryPointer* pointer, uint16_t size, bool mustFit,
                              uint16_t* granted) {
  const BlockChoice choice = ChooseBlock(*this, size);
  const uint32_t usable = choice.space.freeSpace - AllocationEntry::SIZE;
  if (!choice.found || (mustFit && usable < size)) {
    status = StatusNoSpace;
    return 0;
  }
  const uint16_t length = static_cast<uint16_t>(std::min<uint32_t>(size, usable));

  // The new entry is written marked last before the old last entry gives up its mark, so
  // the table always has an end.
  const uint32_t blockSize = blockSize_;
  const uint64_t blockStart = uint64_t{choice.physicalBlock} * blockSize;
  const uint32_t index = choice.space.entryCount;
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(choice.space.dataEnd);
  entry.length = length;
  uint8_t bytes[AllocationEntry::SIZE];
  entry.Encode(bytes);
  bool written =
      WriteCard(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index)),
                 AllocationEntry::SIZE, bytes) != 0;
  if (written && index != 0) {
    AllocationEntry previous = choice.space.lastEntry;
    ClearLastEntry(&previous);
    previous.Encode(bytes);
    written =
        WriteCard(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index - 1)),
                   AllocationEntry::SIZE, bytes) != 0;
  }
  if (!written) {
    *pointer = NO_ENTRY;
    *granted = 0;
    return 0;
  }
  *pointer = MakeEntryPointer(choice.space.trailer.logicalBlock, static_cast<uint16_t>(index));
  *granted = length;
  return 1;
}
