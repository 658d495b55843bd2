// The FFS2 volume on the media it is handed: mounting, paths, directory
// walks, allocation, and the open files. Unless told to remember block structures, every
// operation reads the card again.
// Card contents are outside input: every walk ends and stays inside the card and inside
// each block, whatever the card holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/directorypath.h"
#include "ffs2/entrypointer.h"
#include "ffs2/error.h"
#include "ffs2/ffs2media.h"
#include "ffs2/fileinfoentry.h"
#include "ffs2/openfiletable.h"

namespace ffs2 {

// What the volume keeps about the card lies inside the library (src/).
class Allocator;
class BlockMap;
struct BlockSpace;
struct BlockTrailer;
struct EntryPlace;
class DirectoryChain;
class DirectoryIndex;
class MediaCache;
class RoomIndex;

// Where a directory walk stands between FirstEntry and NextEntry.
struct DirectoryCursor {
  EntryPointer pointer = NO_ENTRY;  // the entry returned last; none at the end
  EntryPointer sibling = NO_ENTRY;  // where the walk goes on
  ChainGuard guard;

  bool AtEntry() const { return pointer != NO_ENTRY; }
};

class Ffs2Volume {
 public:
  // The media must outlive the volume.
  explicit Ffs2Volume(Ffs2Media& media);
  ~Ffs2Volume();
  Ffs2Volume(const Ffs2Volume&) = delete;
  Ffs2Volume& operator=(const Ffs2Volume&) = delete;

  // The first mediaSize bytes of the media in blocks of blockSize; NotFfs2 when no block
  // holds a boot record.
  Error Mount(uint32_t mediaSize, uint32_t blockSize);
  // Bytes of the media as they are, not through the structures.
  Error ReadMedia(uint32_t offset, uint32_t length, void* buffer);
  // A write made past the structures; what is remembered (pages, structures, directory
  // chains) stays true.
  Error WriteCard(uint32_t offset, uint32_t length, const void* buffer);
  // True when every byte of the range is in the page cache: then what reads of
  // `piece`-byte pieces from the top of the range down would have done to it is done, and
  // the media is asked for nothing (MediaCache::PassOverKept). False without a cache.
  bool PassOverKeptMedia(uint32_t offset, uint32_t length, uint32_t piece);

  // From the next mount on, trailers, the room of each block and where each logical
  // block lies are worked out once and kept until this volume writes there; so is each
  // directory's chain as far as a lookup walked it (see directoryindex.h). Only for a
  // card no one else writes meanwhile; the results are those of reading again.
  void RememberStructures();
  // The most directory entries the chains kept may hold (see directoryindex.h); for tests
  // of what happens past it.
  void LimitKeptEntries(uint32_t entries);
  // From the next mount on, the pages read from the media are kept (at most pageLimit of
  // them) in the volume's page cache, and every read and write goes through it. Only for
  // media no one else writes meanwhile. Without a limit, MediaCache::DEFAULT_PAGE_LIMIT.
  void KeepPages();
  void KeepPages(uint32_t pageLimit);
  // The page cache, or null.
  const MediaCache* Pages() const;
  // Reads the card again for everything from here on.
  void ForgetStructures();

  uint32_t MediaSize() const;
  uint32_t BlockSize() const;
  // Whole blocks of the media; a remainder at the end is not used.
  uint32_t BlockCount() const;

  // --- Paths: the caller keeps where it stands ---
  // The root of the mounted volume; no directory when the last mount found none.
  DirectoryPath RootPath() const;
  EntryPointer RootDirectory() const;
  // "E:\" or "\" starts at the root; "." stays, ".." goes up; an empty component ends the
  // walk with success. On failure the path stays where the walk stopped: NotFound for a
  // component that is not there (".." at the root too), NoMemory when the path is full.
  Error ChangeDirectory(DirectoryPath* path, const char* text);

  // --- Walks and lookups ---
  // Every entry in force of `directory` once, in chain order, with the pointer of its
  // newest version; at the end None with the cursor at no entry.
  Error FirstEntry(EntryPointer directory, DirectoryCursor* cursor, DirectoryEntry* entry);
  Error NextEntry(DirectoryCursor* cursor, DirectoryEntry* entry);
  // The file entry named by the path from `from` (name upper-cased by the caller);
  // NotFound when there is none.
  Error FindFile(const DirectoryPath& from, const char* path, EntryPointer* found);
  // The next file information entry in force from `*pointer` (replacements followed,
  // deleted entries passed over), left in `*pointer`; at the end None with `*pointer`
  // none. A walk that spans several calls passes the same guard to each.
  Error NextExtent(EntryPointer* pointer, ChainGuard* guard, FileInfoEntry* info);
  // Date, time and attributes of a file: those of the newest entry of its chain that has
  // them; NotFound when none has.
  Error GetDateTimeAttributes(EntryPointer fileEntry, uint16_t* date, uint16_t* time,
                              uint8_t* attributes);

  // --- Structures through their pointers ---
  // `length` bytes of the structure, from `skip` bytes into it; the bytes must lie inside
  // the structure's block.
  Error ReadEntry(EntryPointer pointer, void* buffer, uint32_t length, uint32_t skip = 0);
  Error WriteEntry(EntryPointer pointer, const void* buffer, uint32_t length, uint32_t skip = 0);
  Error ReadDirectoryEntry(EntryPointer pointer, DirectoryEntry* entry);
  Error WriteDirectoryEntry(EntryPointer pointer, const DirectoryEntry& entry);
  Error ReadFileInfoEntry(EntryPointer pointer, FileInfoEntry* entry);
  Error WriteFileInfoEntry(EntryPointer pointer, const FileInfoEntry& entry);
  // The trailer of physical block `block`.
  Error ReadTrailer(uint32_t block, BlockTrailer* trailer);
  // The room of physical block `block` (see ReadBlockSpace).
  BlockSpace SpaceOfBlock(uint32_t block);

  // --- Space ---
  // Room for `size` bytes in the least-worn block that has it; with mustFit clear and no
  // block having room, part of it in the first block with any. The caller writes the data.
  // NoSpace when no block has the room.
  Error Allocate(EntryPointer* pointer, uint16_t size, bool mustFit, uint16_t* granted);
  // A second allocation entry for the `length` bytes that start `skip` bytes into the data
  // at `data`, in the block that holds them, without copying them. NoSpace when that block
  // has no room for another entry.
  Error AliasData(EntryPointer data, uint32_t skip, uint16_t length, EntryPointer* alias);
  // Makes a new entry the last of `directory`'s chain.
  Error LinkIntoDirectory(EntryPointer directory, EntryPointer entry);

  // --- Files and directories (paths from `from`) ---
  // NotFound for a directory that is not there or a name that cannot be stored.
  Error CreateCardFile(const DirectoryPath& from, const char* path, uint8_t attributes,
                       uint16_t date, uint16_t time, uint16_t* handle);
  Error OpenCardFile(const DirectoryPath& from, const char* path, uint16_t* handle);
  // `*count` bytes read; fewer than `length` with None: the file ended there. A handle that
  // is not open is NotFound.
  Error ReadCardFile(uint16_t handle, void* buffer, uint16_t length, uint16_t* count);
  // `*count` bytes written, each chunk one extent complete on the card.
  Error WriteCardFile(uint16_t handle, const void* buffer, uint16_t length, uint16_t* count);
  Error WriteCardChunk(uint16_t handle, const void* buffer, uint16_t size, uint16_t* written);
  Error CloseCardFile(uint16_t handle);
  Error MakeCardDirectory(const DirectoryPath& from, const char* path);
  OpenFile* FindOpenFile(uint16_t handle) const { return openFiles_.Find(handle); }
  const OpenFileTable& OpenFiles() const { return openFiles_; }

  // --- Allocation's index of block room ---
  // Kept with the remembered structures; null while the volume reads the card again for
  // everything.
  RoomIndex* RememberedRooms();

 private:
  bool BlockHoldsBootRecord(uint32_t block, EntryPointer* rootDirectory);
  // Goes on from `pointer` to the next entry in force of a directory chain.
  Error WalkChain(EntryPointer pointer, DirectoryCursor* cursor, DirectoryEntry* entry);
  Error StartWalk(EntryPointer directory, DirectoryCursor* cursor, DirectoryEntry* entry);
  // The first entry in force of `type` named name.extension in `directory`; NotFound
  // when there is none.
  Error FindInDirectory(EntryPointer directory, uint16_t type, const std::string& name,
                        const std::string& extension, EntryPointer* found);
  Error EnterComponent(DirectoryPath* path, const std::string& component);
  // Fills the names of a new entry of `path` and finds the directory it goes into.
  Error PrepareNewEntry(const DirectoryPath& from, const char* path, DirectoryEntry* entry,
                        EntryPointer* parent);
  Error LinkExtent(OpenFile* file, EntryPointer info);

  // --- Directory chains kept while structures are remembered (volumewalks.cpp) ---
  // Brings the kept chains up to the block map's writes first.
  bool KeepingChains();
  // The kept chain of `directory`, started from its entry when there is none; null when
  // that entry cannot be read or is no directory (`*error` as a walk would meet it), or
  // nothing is kept (`*error` None).
  DirectoryChain* KeptChain(EntryPointer directory, Error* error);
  // Reads the next entry of the chain's walk. False when the walk ends there with a
  // failure (`*error` as a walk from the start would meet it) or nothing is kept any
  // more: the chain may then be gone.
  bool ExtendChain(DirectoryChain* chain, Error* error);
  // FindInDirectory through the kept chain; false when nothing is kept (any more): the
  // walk from the start answers then.
  bool FindInKeptChain(EntryPointer directory, uint16_t type, const std::string& name,
                       const std::string& extension, EntryPointer* found, Error* error);
  // Makes a new entry the last of `directory`'s chain, through the kept chain when there
  // is one.
  Error LinkNewEntry(EntryPointer directory, EntryPointer entry);

  std::unique_ptr<BlockMap> blocks_;
  std::unique_ptr<Allocator> allocator_;
  bool mounted_ = false;  // the last mount found a boot record
  EntryPointer root_ = NO_ENTRY;
  OpenFileTable openFiles_;

  // The directory chains walked so far, while structures are remembered, and how far
  // into the block map's writes they are brought.
  std::unique_ptr<DirectoryIndex> directories_;
  size_t chainsReader_;
  uint64_t chainsGeneration_ = 0;
  uint64_t chainsRead_ = 0;
};

}  // namespace ffs2
