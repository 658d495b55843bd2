// The block map: the media (through the page cache) in blocks, the trailer of each block,
// where each logical block lies, and the records that entry pointers name. It reads and
// writes the card for every layer above and calls none of them: a failure is an Error it
// returns.
//
// While told to remember structures, trailers and where each logical block lies are worked
// out once and kept until a write reaches them; every write is logged for the indexes above
// (writelog.h). Once the media stops answering, nothing is remembered any more: the
// generation changes, and what an index above holds from an older generation is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blocktrailer.h"
#include "entryplace.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "ffs2/error.h"
#include "ffs2/ffs2media.h"
#include "ffs2/fileinfoentry.h"
#include "writelog.h"

namespace ffs2 {

class MediaCache;

class BlockMap {
 public:
  static constexpr uint32_t NO_BLOCK = 0xFFFFFFFF;

  // The media must outlive the map.
  explicit BlockMap(Ffs2Media& media);
  ~BlockMap();
  BlockMap(const BlockMap&) = delete;
  BlockMap& operator=(const BlockMap&) = delete;

  // From the next mount on: remember structures; keep at most pageLimit pages (0: none).
  void Remember() { remember_ = true; }
  void KeepPages(uint32_t pageLimit) { pageLimit_ = pageLimit; }
  // A volume of mediaSize bytes in blocks of blockSize; nothing of before is kept.
  void Mount(uint32_t mediaSize, uint32_t blockSize);
  // Reads the card again for everything from here on, pages included.
  void Forget();

  uint32_t MediaSize() const { return mediaSize_; }
  uint32_t BlockSize() const { return blockSize_; }
  // Whole blocks of the media; a remainder at the end is not used.
  uint32_t BlockCount() const { return blockCount_; }

  bool Remembering() const { return remembering_; }
  // Changes at every mount and whenever what was remembered is forgotten.
  uint64_t Generation() const { return generation_; }
  // The writes since the last mount while remembering, for the readers added.
  const WriteLog& Writes() const { return log_; }
  size_t AddWriteReader() { return log_.AddReader(); }
  void WritesTaken(size_t reader, WriteLog::Position upTo) { log_.Taken(reader, upTo); }
  // The page cache, or null.
  const MediaCache* Pages() const { return pages_.get(); }

  // Bytes of the media as they are. ReadFailed / WriteFailed.
  Error Read(uint32_t offset, uint32_t length, void* buffer);
  Error Write(uint32_t offset, uint32_t length, const void* buffer);
  // True when every byte of the range is in the page cache: then what reads of
  // `piece`-byte pieces from the top of the range down would have done to it is done, and
  // the media is asked for nothing. False without a cache.
  bool PassOverKept(uint32_t offset, uint32_t length, uint32_t piece);
  // None when every byte of the range reads 0xFF, BadStructure when one does not.
  Error ReadsErased(uint32_t offset, uint32_t length);

  // The trailer of physical block `block`.
  Error ReadTrailer(uint32_t block, BlockTrailer* trailer);
  // The first usable physical block, in ascending order, that carries the number;
  // BadStructure when none does.
  Error FindPhysicalBlock(uint16_t logicalBlock, uint32_t* physicalBlock);
  // Card address of the bytes [skip, skip + length) of the structure. A pointer to a block
  // that is not there, an allocation entry beyond its block's table, or bytes beyond the
  // block are BadStructure.
  Error Locate(EntryPointer pointer, uint32_t length, uint32_t skip, uint32_t* address,
               EntryPlace* place = nullptr);

  // `length` bytes of the structure, from `skip` bytes into it.
  Error ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip = 0);
  Error WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length, uint32_t skip = 0);
  Error ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry,
                           EntryPlace* place = nullptr);
  Error WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry);
  Error ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry);
  Error WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry);

 private:
  // A trailer as far as it was read.
  struct KeptTrailer {
    enum class State : uint8_t { NotRead, Read, Unreadable };
    State state = State::NotRead;
    BlockTrailer trailer;
  };
  // Where logical blocks lie: the first usable physical block carrying each number among
  // the blocks searched so far, in ascending order, as a search for each number would find
  // it. The search goes on only as far as a lookup needs.
  struct LogicalBlocks {
    std::vector<uint32_t> firstBlock;  // by logical number; NO_BLOCK when not met yet
    uint32_t searched = 0;             // blocks below this one have been searched
    bool unreadable = false;           // the trailer of block `searched` could not be read
  };

  // After a failed transfer of media that stopped answering, nothing is remembered.
  void AfterFailure();
  Error FindRememberedBlock(uint16_t logicalBlock, uint32_t* physicalBlock);
  // Forgets what a write of the range may have changed.
  void Written(uint64_t offset, uint32_t length);

  Ffs2Media& media_;
  uint32_t mediaSize_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t blockCount_ = 0;
  bool remember_ = false;     // from the next mount on
  bool remembering_ = false;  // since this mount
  uint64_t generation_ = 0;
  uint32_t pageLimit_ = 0;  // pages kept from the next mount on; 0: none
  std::unique_ptr<MediaCache> pages_;
  std::vector<KeptTrailer> trailers_;
  std::unique_ptr<LogicalBlocks> logical_;
  WriteLog log_;
  std::vector<uint8_t> checkBuffer_;  // bytes read to check that they are erased
};

}  // namespace ffs2
