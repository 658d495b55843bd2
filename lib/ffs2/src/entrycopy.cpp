#include "entrycopy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/directorypath.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2status.h"
#include "ffs2/ffs2volume.h"
#include "filemap.h"

namespace ffs2 {

namespace {

struct TreeCopy {
  Ffs2Volume& volume;
  ChainGuard directories;  // each directory copied once: a looping tree ends as broken
  uint32_t depth = 0;
};

ChainResult Failed(Ffs2Volume& volume) {
  switch (volume.status) {
    case StatusNoSpace: return ChainResult::NoSpace;
    case StatusBadStructure: return ChainResult::Broken;
    default: return ChainResult::Failed;
  }
}

void SetBit(DirectoryEntry* entry, uint16_t bit, bool set) {
  entry->status = static_cast<uint16_t>(set ? entry->status | bit : entry->status & ~bit);
}

ChainResult CopyOne(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
                    EntryPointer sibling, DirectoryEntry out, EntryPointer* made);

// A file's extents in force as new entries over the same data; none for a file without.
ChainResult CopyFile(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
                     DirectoryEntry* out) {
  FileMap map;
  switch (ReadFileMap(copy.volume, pointer, entry, &map)) {
    case MapResult::Done: break;
    case MapResult::Broken: return ChainResult::Broken;
    case MapResult::ReadFailed: return ChainResult::Failed;
  }
  out->attributes = map.attributes;
  out->date = map.date;
  out->time = map.time;
  if (map.extents.empty()) {
    out->primary = NO_ENTRY;
    SetBit(out, STATUS_PRIMARY_OPEN | STATUS_CURRENT, true);
    return ChainResult::Done;
  }
  std::vector<ChainPiece> pieces;
  for (const MappedExtent& extent : map.extents) {
    ChainPiece piece;
    piece.keptData = extent.info.extent;
    piece.keptLength = extent.info.extentLength;
    pieces.push_back(piece);
  }
  NewChain chain;
  const ChainResult result =
      WriteNewChain(copy.volume, pieces, NO_ENTRY, {map.attributes, map.date, map.time}, &chain);
  if (result != ChainResult::Done) return result;
  out->primary = chain.first;
  SetBit(out, STATUS_PRIMARY_OPEN | STATUS_CURRENT, false);
  return ChainResult::Done;
}

// A directory's entries in force, copied last first so that each knows its sibling.
ChainResult CopyDirectory(TreeCopy& copy, EntryPointer pointer, DirectoryEntry* out) {
  if (!copy.directories.Visit(pointer) || copy.depth >= PATH_LIMIT) return ChainResult::Broken;
  std::vector<std::pair<EntryPointer, DirectoryEntry>> children;
  DirectoryCursor cursor;
  DirectoryEntry child;
  for (uint16_t more = copy.volume.FirstEntry(pointer, &cursor, &child); more != 0;
       more = copy.volume.NextEntry(&cursor, &child)) {
    const uint16_t type = EntryType(child.status);
    if (type == ENTRY_DIRECTORY || type == ENTRY_FILE) children.emplace_back(cursor.pointer, child);
  }
  if (copy.volume.status != StatusOk) return Failed(copy.volume);
  ++copy.depth;
  EntryPointer next = NO_ENTRY;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    EntryPointer made = NO_ENTRY;
    const ChainResult result = CopyOne(copy, it->first, it->second, next, it->second, &made);
    if (result != ChainResult::Done) return result;
    next = made;
  }
  --copy.depth;
  out->primary = next;
  SetBit(out, STATUS_PRIMARY_OPEN, next == NO_ENTRY);
  return ChainResult::Done;
}

ChainResult CopyOne(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
                    EntryPointer sibling, DirectoryEntry out, EntryPointer* made) {
  out.secondary = NO_ENTRY;
  SetBit(&out, STATUS_SECONDARY_OPEN | STATUS_ACTIVE, true);
  out.sibling = sibling;
  SetBit(&out, STATUS_SIBLING_OPEN, sibling == NO_ENTRY);
  const uint16_t type = EntryType(entry.status);
  const ChainResult result = type == ENTRY_FILE        ? CopyFile(copy, pointer, entry, &out)
                             : type == ENTRY_DIRECTORY ? CopyDirectory(copy, pointer, &out)
                                                       : ChainResult::Broken;
  if (result != ChainResult::Done) return result;
  uint16_t granted = 0;
  copy.volume.status = StatusOk;
  if (!copy.volume.Allocate(made, DirectoryEntry::SIZE, true, &granted) ||
      !copy.volume.WriteDirectoryEntry(*made, out))
    return Failed(copy.volume);
  return ChainResult::Done;
}

}  // namespace

ChainResult CopyEntryTree(Ffs2Volume& volume, EntryPointer pointer, const DirectoryEntry& entry,
                          const DirectoryEntry& named, EntryPointer sibling, EntryPointer* copy) {
  TreeCopy tree{volume, {}, 0};
  DirectoryEntry out = entry;
  std::copy(named.name, named.name + NAME_BYTES, out.name);
  std::copy(named.extension, named.extension + EXTENSION_BYTES, out.extension);
  return CopyOne(tree, pointer, entry, sibling, out, copy);
}

}  // namespace ffs2
