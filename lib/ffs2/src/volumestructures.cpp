// Structures through their EntryPointers, as the block map reads and writes them, and the
// room allocation sees: what an error below means is left in the status.
#include "allocator.h"
#include "blockmap.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

uint16_t Ffs2Volume::ReadTrailer(uint32_t block, BlockTrailer* trailer) {
  return blocks_->ReadTrailer(block, trailer) == Error::None ? 1 : 0;
}

BlockSpace Ffs2Volume::SpaceOfBlock(uint32_t block) {
  return allocator_->SpaceOf(block);
}

uint16_t Ffs2Volume::ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip) {
  return Note(blocks_->ReadEntry(pointer, buffer, length, skip));
}

uint16_t Ffs2Volume::WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length,
                                uint32_t skip) {
  return Note(blocks_->WriteEntry(pointer, buffer, length, skip));
}

uint16_t Ffs2Volume::ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry) {
  return Note(blocks_->ReadDirectoryEntry(pointer, entry));
}

uint16_t Ffs2Volume::WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry) {
  return Note(blocks_->WriteDirectoryEntry(pointer, entry));
}

uint16_t Ffs2Volume::ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry) {
  return Note(blocks_->ReadFileInfoEntry(pointer, entry));
}

uint16_t Ffs2Volume::WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry) {
  return Note(blocks_->WriteFileInfoEntry(pointer, entry));
}

uint16_t Ffs2Volume::Allocate(EntryPointer* pointer, uint16_t size, bool mustFit,
                              uint16_t* granted) {
  return Note(allocator_->Allocate(size, mustFit, pointer, granted));
}

}  // namespace ffs2
