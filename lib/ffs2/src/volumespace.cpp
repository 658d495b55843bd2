// Space: allocating room for structures and file data, and linking new entries into
// their directory.
#include "ffs2/ffs2volume.h"

#include <algorithm>

#include "bitclearing.h"
#include "blockchoice.h"
#include "chainwalk.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

// Allocating space for a structure or for file data.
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
  const auto slot = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index));
  // Room the table claims but that holds data is damage: nothing is written over it. (The
  // slot was found erased when the table was read.)
  switch (ReadsErased(static_cast<uint32_t>(blockStart + choice.space.dataEnd), length)) {
    case Erased::Yes: break;
    case Erased::No: status = StatusBadStructure; return 0;
    case Erased::ReadFailed: return 0;
  }
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(choice.space.dataEnd);
  entry.length = length;
  uint8_t bytes[AllocationEntry::SIZE];
  entry.Encode(bytes);
  bool written = WriteCard(slot, AllocationEntry::SIZE, bytes) != 0;
  if (written && index != 0) {
    // The mark is cleared from the entry as the card holds it: only that bit changes.
    const auto at = static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index - 1));
    written = ReadMedia(at, AllocationEntry::SIZE, bytes) != 0;
    if (written) {
      AllocationEntry previous = AllocationEntry::Decode(bytes);
      ClearLastEntry(&previous);
      previous.Encode(bytes);
      written = WriteCard(at, AllocationEntry::SIZE, bytes) != 0;
    }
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

Ffs2Volume::Erased Ffs2Volume::ReadsErased(uint32_t offset, uint32_t length) {
  if (length == 0) return Erased::Yes;
  if (checkBuffer_.size() < length) checkBuffer_.resize(length);
  if (!ReadMedia(offset, length, checkBuffer_.data())) return Erased::ReadFailed;
  return AllErased(checkBuffer_.data(), length) ? Erased::Yes : Erased::No;
}

// Linking a new entry into a directory: it becomes the last of the chain.
uint16_t Ffs2Volume::LinkIntoDirectory(EntryPointer directoryPointer, EntryPointer newEntry) {
  DirectoryEntry directory;
  if (!ReadDirectoryEntry(directoryPointer, &directory)) return 0;
  if (directory.primary == NO_ENTRY) {
    LinkFirstChild(&directory, newEntry);
    return WriteDirectoryEntry(directoryPointer, directory);
  }
  // The last entry of the chain, deleted ones included, each taken as its newest version;
  // a replacement by nothing leaves no version to extend.
  ChainRule rule;
  rule.offersDeleted = true;
  rule.replacedByNothingIsBroken = true;
  ChainGuard guard;
  EntryPointer pointer = directory.primary;
  DirectoryEntry entry;
  switch (FollowChain(
      rule, guard, &pointer, &entry,
      [this](EntryPointer at, DirectoryEntry* e) { return ReadDirectoryEntry(at, e) != 0; },
      [](const DirectoryEntry& e) { return e.sibling == NO_ENTRY; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End:
    case ChainEnd::Broken: status = StatusBadStructure; return 0;
    case ChainEnd::ReadFailed: return 0;
  }
  LinkSibling(&entry, newEntry);
  return WriteDirectoryEntry(pointer, entry);
}

}  // namespace ffs2
