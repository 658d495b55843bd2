// A file's data as its chain of extents gives it: where each extent in force starts in
// the file, its entry (the newest version of it) and the entry new extents are linked to.
// Read once from the card and then kept true by the appends that extend it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

class Ffs2Volume;

struct MappedExtent {
  uint64_t start = 0;               // file offset of its first byte
  EntryPointer pointer = NO_ENTRY;  // its entry, the newest version
  FileInfoEntry info;               // that entry as stored
  uint64_t End() const { return start + info.extentLength; }
};

struct FileMap {
  EntryPointer file = NO_ENTRY;  // the file's entry, the newest version
  DirectoryEntry fileEntry;
  std::vector<MappedExtent> extents;
  uint64_t size = 0;
  // The last entry of the chain, deleted ones included, which new extents follow; the
  // file entry itself while the chain is empty. None when the chain ends in a
  // replacement by nothing: then nothing can be linked.
  EntryPointer tail = NO_ENTRY;
  bool tailIsFile = false;
  // Where the chain's date, time and attributes are held (the file entry or one of its
  // extents' entries) and what they are; the file entry's when no entry holds them.
  EntryPointer holder = NO_ENTRY;
  bool holderIsFile = false;
  uint8_t attributes = 0;
  uint16_t date = 0;
  uint16_t time = 0;

  // The first extent that holds bytes at or after `offset`; extents.size() when none does.
  size_t ExtentFrom(uint64_t offset) const;
};

enum class MapResult { Done, Broken, ReadFailed };

// Walks the chain of the file whose entry (newest version) lies at `file`.
MapResult ReadFileMap(Ffs2Volume& volume, EntryPointer file, const DirectoryEntry& entry,
                      FileMap* map);

}  // namespace ffs2
