/*
 * Moves bytes to and from the media and turns entry pointers into card addresses. A pointer's
 * logical number is looked up in the block trailers, its index picks an allocation entry, and that
 * entry's offset leads to the bytes. Read and Write keep the page cache, the kept trailers, the
 * logical map and the write log in step with the card. Mount sets this state up and a failed
 * transfer may drop it through Forget, so code that holds on to part of it must check again after
 * a failure.
 */
#include "blockmap.h"

#include "allocationentry.h"
#include "bitclearing.h"
#include "mediacache.h"

namespace ffs2 {

BlockMap::BlockMap(Ffs2Media& media) : media_(media) {}

BlockMap::~BlockMap() = default;

void BlockMap::Mount(uint32_t mediaSize, uint32_t blockSize) {
  mediaSize_ = mediaSize;
  blockSize_ = blockSize;
  ++generation_;
  pages_.reset();
  if (pageLimit_ != 0)
    pages_ = std::make_unique<MediaCache>(
        mediaSize,
        [this](uint32_t offset, uint32_t length, void* buffer) {
          // The cache fills its pages straight from the media; going through BlockMap::Read would
          // lead back into the cache.
          return media_.Read(offset, length, buffer);
        },
        pageLimit_);
  // A block too small for its own trailer and one allocation entry cannot hold the format.
  blockCount_ = blockSize < BlockTrailer::SIZE + AllocationEntry::SIZE ? 0 : mediaSize / blockSize;
  // The setting is taken over here, so a call to Remember has no effect on a volume already
  // mounted.
  remembering_ = remember_;
  // Without remembering the list stays empty, and the size tests in ReadTrailer and Written then
  // pass it by.
  trailers_.assign(remembering_ ? blockCount_ : 0, KeptTrailer());
  logical_.reset();
  log_.Clear();
}

void BlockMap::Forget() {
  // Clearing the setting as well keeps the next Mount from remembering again unless Remember is
  // called first.
  remember_ = false;
  remembering_ = false;
  ++generation_;
  // The pages go too, for good: media that stopped answering is read as it is.
  pages_.reset();
  pageLimit_ = 0;
  trailers_.clear();
  logical_.reset();
  log_.Clear();
}

void BlockMap::AfterFailure() {
  if (media_.StoppedAnswering()) Forget();
}

Error BlockMap::Read(uint32_t offset, uint32_t length, void* buffer) {
  const uint16_t result =
      pages_ ? pages_->Read(offset, length, buffer) : media_.Read(offset, length, buffer);
  if (result != 0) return Error::None;
  // This may destroy the page cache, so it runs only after the cache's own call has returned.
  AfterFailure();
  return Error::ReadFailed;
}

Error BlockMap::Write(uint32_t offset, uint32_t length, const void* buffer) {
  const bool succeeded = media_.Write(offset, length, buffer) != 0;
  if (pages_) pages_->Written(offset, length, buffer, succeeded);
  // Comes before the test of remembering_: if everything was forgotten here, the write is not
  // added to the log just cleared.
  if (!succeeded) AfterFailure();
  if (remembering_) {
    // A failed write counts too, since it may have changed some of the bytes.
    Written(offset, length);
    log_.Add(offset, length, buffer, succeeded);
  }
  return succeeded ? Error::None : Error::WriteFailed;
}

void BlockMap::Written(uint64_t offset, uint32_t length) {
  if (blockSize_ == 0 || length == 0) return;
  const uint64_t end = offset + length;
  for (uint64_t block = offset / blockSize_; block < trailers_.size() && block * blockSize_ < end;
       ++block) {
    // Only a write that reaches into the trailer drops anything; one that ends below it leaves the
    // trailer and the map valid. With blocks of 0x1000 bytes, 0x200 bytes at 0x1F00 run through
    // the trailer of block 1, and block 2 is then tested in its turn.
    if (end > (block + 1) * blockSize_ - BlockTrailer::SIZE) {
      trailers_[block] = KeptTrailer();
      // The whole map goes, because a changed trailer can alter which block is the first to carry
      // a number.
      logical_.reset();
    }
  }
}

bool BlockMap::PassOverKept(uint32_t offset, uint32_t length, uint32_t piece) {
  return pages_ != nullptr && pages_->PassOverKept(offset, length, piece);
}

Error BlockMap::ReadsErased(uint32_t offset, uint32_t length) {
  if (length == 0) return Error::None;
  // The buffer grows to the largest range checked and is kept for later calls.
  if (checkBuffer_.size() < length) checkBuffer_.resize(length);
  if (const Error error = Read(offset, length, checkBuffer_.data()); error != Error::None)
    return error;
  return AllErased(checkBuffer_.data(), length) ? Error::None : Error::BadStructure;
}

Error BlockMap::ReadTrailer(uint32_t block, BlockTrailer* trailer) {
  if (block >= blockCount_) return Error::ReadFailed;
  if (block < trailers_.size()) {
    const KeptTrailer& kept = trailers_[block];
    if (kept.state == KeptTrailer::State::Read) {
      *trailer = kept.trailer;
      return Error::None;
    }
    // A failed read is remembered as well: the media is not asked again until a write reaches this
    // trailer or the volume is mounted anew.
    if (kept.state == KeptTrailer::State::Unreadable) return Error::ReadFailed;
  }
  uint8_t bytes[BlockTrailer::SIZE];
  const uint64_t end = uint64_t{block + 1} * blockSize_;
  const Error error =
      Read(static_cast<uint32_t>(end - BlockTrailer::SIZE), BlockTrailer::SIZE, bytes);
  // A failure that ended remembering left nothing to keep it in.
  if (error != Error::None) {
    if (block < trailers_.size()) trailers_[block].state = KeptTrailer::State::Unreadable;
    return error;
  }
  *trailer = BlockTrailer::Decode(bytes);
  if (block < trailers_.size()) trailers_[block] = KeptTrailer{KeptTrailer::State::Read, *trailer};
  return Error::None;
}

// Carries the search on from where the last lookup stopped. If number 7 lies in block 3, finding
// it searches blocks 0 to 3 and leaves searched at 4; a number first met in block 1 is then
// answered from the map, and one not yet met continues at block 4.
Error BlockMap::FindRememberedBlock(uint16_t logicalBlock, uint32_t* physicalBlock) {
  if (!logical_) {
    logical_ = std::make_unique<LogicalBlocks>();
    logical_->firstBlock.assign(0x10000, NO_BLOCK);
  }
  LogicalBlocks* map = logical_.get();
  while (map->firstBlock[logicalBlock] == NO_BLOCK && !map->unreadable &&
         map->searched < blockCount_) {
    BlockTrailer trailer;
    if (ReadTrailer(map->searched, &trailer) != Error::None) {
      // Remembering may have ended on the failure, and the map with it.
      if (!remembering_) return Error::ReadFailed;
      // searched stays at this block, so the search never goes past it. Numbers met in earlier
      // blocks are still found.
      map->unreadable = true;
      break;
    }
    uint32_t& first = map->firstBlock[trailer.logicalBlock];
    // The first usable block keeps the number; a later block with the same number does not replace
    // it.
    if (trailer.IsUsable() && first == NO_BLOCK) first = map->searched;
    ++map->searched;
  }
  if (map->firstBlock[logicalBlock] != NO_BLOCK) {
    *physicalBlock = map->firstBlock[logicalBlock];
    return Error::None;
  }
  // With an unreadable trailer in the way the number might still exist, so the answer is a read
  // failure and not a missing block.
  return map->unreadable ? Error::ReadFailed : Error::BadStructure;
}

Error BlockMap::FindPhysicalBlock(uint16_t logicalBlock, uint32_t* physicalBlock) {
  if (logicalBlock == NO_LOGICAL_BLOCK) return Error::BadStructure;
  if (remembering_) return FindRememberedBlock(logicalBlock, physicalBlock);
  for (uint32_t block = 0; block < blockCount_; ++block) {
    BlockTrailer trailer;
    // Ends at the first unreadable trailer, which gives the same answer as the remembered search.
    if (const Error error = ReadTrailer(block, &trailer); error != Error::None) return error;
    if (trailer.IsUsable() && trailer.logicalBlock == logicalBlock) {
      *physicalBlock = block;
      return Error::None;
    }
  }
  return Error::BadStructure;
}

Error BlockMap::Locate(EntryPointer pointer, uint32_t length, uint32_t skip, uint32_t* address,
                       EntryPlace* place) {
  uint32_t block = 0;
  if (const Error error = FindPhysicalBlock(PointerBlock(pointer), &block); error != Error::None)
    return error;
  const uint32_t index = PointerIndex(pointer);
  // Has to pass before the entry's address is computed, which would otherwise fall below the
  // block's start.
  if (!AllocationEntryInBlock(blockSize_, index)) return Error::BadStructure;
  const uint64_t blockStart = uint64_t{block} * blockSize_;
  const auto allocation =
      static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize_, index));
  uint8_t bytes[AllocationEntry::SIZE];
  if (const Error error = Read(allocation, AllocationEntry::SIZE, bytes); error != Error::None)
    return error;
  const uint32_t offset = AllocationEntry::Decode(bytes).Offset();
  const uint64_t start = uint64_t{offset} + skip;
  // The limit is the end of the block, not the length in the allocation entry. In a block of
  // 0x2000 bytes, offset 0x1F00 with 0x200 bytes would end at 0x2100 and is refused.
  if (start + length > blockSize_) return Error::BadStructure;
  *address = static_cast<uint32_t>(blockStart + start);
  if (place != nullptr) *place = EntryPlace{*address, allocation, offset};
  return Error::None;
}

Error BlockMap::ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip) {
  uint32_t address = 0;
  if (const Error error = Locate(pointer, length, skip, &address); error != Error::None)
    return error;
  return Read(address, length, buffer);
}

Error BlockMap::WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length,
                           uint32_t skip) {
  uint32_t address = 0;
  if (const Error error = Locate(pointer, length, skip, &address); error != Error::None)
    return error;
  return Write(address, length, buffer);
}

Error BlockMap::ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry, EntryPlace* place) {
  uint32_t address = 0;
  uint8_t bytes[DirectoryEntry::SIZE];
  // The read runs only when Locate succeeded, and its result replaces error inside the condition.
  // On either failure the caller's entry is left as it was.
  if (Error error = Locate(pointer, DirectoryEntry::SIZE, 0, &address, place);
      error != Error::None || (error = Read(address, DirectoryEntry::SIZE, bytes)) != Error::None)
    return error;
  *entry = DirectoryEntry::Decode(bytes);
  return Error::None;
}

Error BlockMap::WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry) {
  uint8_t bytes[DirectoryEntry::SIZE];
  entry.Encode(bytes);
  // The structure is written back over its own place; the allocation entry that leads to it does
  // not change.
  return WriteEntry(pointer, bytes, DirectoryEntry::SIZE);
}

Error BlockMap::ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry) {
  uint8_t bytes[FileInfoEntry::SIZE];
  if (const Error error = ReadEntry(pointer, bytes, FileInfoEntry::SIZE); error != Error::None)
    return error;
  *entry = FileInfoEntry::Decode(bytes);
  return Error::None;
}

Error BlockMap::WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry) {
  uint8_t bytes[FileInfoEntry::SIZE];
  entry.Encode(bytes);
  return WriteEntry(pointer, bytes, FileInfoEntry::SIZE);
}

}  // namespace ffs2
