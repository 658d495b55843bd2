// Structures through their EntryPointers, as the block map reads and writes them, and the
// room allocation sees.
#include "allocator.h"
#include "blockmap.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

// Forwards structure access to the block map and room requests to the allocator, handing back
// their results unchanged, so an error reaches the caller as it arose below.
Error Ffs2Volume::ReadTrailer(uint32_t block, BlockTrailer* trailer) {
  return blocks_->ReadTrailer(block, trailer);
}

BlockSpace Ffs2Volume::SpaceOfBlock(uint32_t block) {
  return allocator_->SpaceOf(block);
}

Error Ffs2Volume::ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip) {
  return blocks_->ReadEntry(pointer, buffer, length, skip);
}

Error Ffs2Volume::WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length,
                             uint32_t skip) {
  return blocks_->WriteEntry(pointer, buffer, length, skip);
}

Error Ffs2Volume::ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry) {
  // Reads just the entry at this pointer; going on to a replacement or sibling is left to the
  // chain walks.
  return blocks_->ReadDirectoryEntry(pointer, entry);
}

Error Ffs2Volume::WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry) {
  // Going through the block map matters: KeepingChains replays its write log into the kept
  // directory chains, which would otherwise answer lookups from old entries.
  return blocks_->WriteDirectoryEntry(pointer, entry);
}

Error Ffs2Volume::ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry) {
  return blocks_->ReadFileInfoEntry(pointer, entry);
}

Error Ffs2Volume::WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry) {
  return blocks_->WriteFileInfoEntry(pointer, entry);
}

Error Ffs2Volume::Allocate(EntryPointer* pointer, uint16_t size, bool mustFit, uint16_t* granted) {
  // The allocator takes the size first and the pointer third, unlike this method.
  return allocator_->Allocate(size, mustFit, pointer, granted);
}

Error Ffs2Volume::AliasData(EntryPointer data, uint32_t skip, uint16_t length,
                            EntryPointer* alias) {
  // The 16-bit length limits one alias to 65535 bytes, while skip can reach further.
  return allocator_->AddAlias(data, skip, length, alias);
}

}  // namespace ffs2
