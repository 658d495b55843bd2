/*
 * Works depth first: CopyOne sets up one entry's fields, lets CopyFile or CopyDirectory build what
 * it leads to, and CopyDirectory calls CopyOne again for its children. An entry is allocated and
 * written only after everything below it, so the primary pointer it holds names an entry already
 * written. One TreeCopy passes through the whole recursion and carries the visited directories and
 * the depth. The first error ends the whole copy.
 */
#include "entrycopy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/directorypath.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"
#include "filemap.h"

namespace ffs2 {

namespace {

struct TreeCopy {
  Ffs2Volume& volume;
  ChainGuard directories;  // each directory copied once: a looping tree ends as broken
  // Directories entered above the current one. The top one runs at 0, so at most PATH_LIMIT are
  // nested.
  uint32_t depth = 0;
};

void SetBit(DirectoryEntry* entry, uint16_t bit, bool set) {
  entry->status = static_cast<uint16_t>(set ? entry->status | bit : entry->status & ~bit);
}

Error CopyOne(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
              EntryPointer sibling, DirectoryEntry out, EntryPointer* made);

// A file's extents in force as new entries over the same data; none for a file without.
Error CopyFile(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
               DirectoryEntry* out) {
  FileMap map;
  switch (ReadFileMap(copy.volume, pointer, entry, &map)) {
    case MapResult::Done: break;
    case MapResult::Broken: return Error::BadStructure;
    case MapResult::ReadFailed: return Error::ReadFailed;
  }
  out->attributes = map.attributes;
  out->date = map.date;
  out->time = map.time;
  if (map.extents.empty()) {
    // Pointer and bits go together: no extents means an open primary pointer and STATUS_CURRENT
    // set, a chain means both bits cleared.
    out->primary = NO_ENTRY;
    SetBit(out, STATUS_PRIMARY_OPEN | STATUS_CURRENT, true);
    return Error::None;
  }
  std::vector<ChainPiece> pieces;
  for (const MappedExtent& extent : map.extents) {
    ChainPiece piece;
    // The piece names the existing data, so only the extent entries are new and no file bytes are
    // copied.
    piece.keptData = extent.info.extent;
    piece.keptLength = extent.info.extentLength;
    pieces.push_back(piece);
  }
  NewChain chain;
  const Error result =
      WriteNewChain(copy.volume, pieces, NO_ENTRY, {map.attributes, map.date, map.time}, &chain);
  if (result != Error::None) return result;
  out->primary = chain.first;
  SetBit(out, STATUS_PRIMARY_OPEN | STATUS_CURRENT, false);
  return Error::None;
}

// A directory's entries in force, copied last first so that each knows its sibling.
Error CopyDirectory(TreeCopy& copy, EntryPointer pointer, DirectoryEntry* out) {
  if (!copy.directories.Visit(pointer) || copy.depth >= PATH_LIMIT) return Error::BadStructure;
  // The list is complete before the first child is written, since the chain is walked forwards but
  // copied backwards.
  std::vector<std::pair<EntryPointer, DirectoryEntry>> children;
  DirectoryCursor cursor;
  DirectoryEntry child;
  Error walked = copy.volume.FirstEntry(pointer, &cursor, &child);
  for (; walked == Error::None && cursor.AtEntry();
       walked = copy.volume.NextEntry(&cursor, &child)) {
    const uint16_t type = EntryType(child.status);
    if (type == ENTRY_DIRECTORY || type == ENTRY_FILE) children.emplace_back(cursor.pointer, child);
  }
  if (walked != Error::None) return walked;
  ++copy.depth;
  EntryPointer next = NO_ENTRY;
  // With children A, B, C: C is written without a sibling, B pointing to C, A pointing to B, and A
  // becomes the directory's primary.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    EntryPointer made = NO_ENTRY;
    const Error result = CopyOne(copy, it->first, it->second, next, it->second, &made);
    if (result != Error::None) return result;
    next = made;
  }
  --copy.depth;
  out->primary = next;
  SetBit(out, STATUS_PRIMARY_OPEN, next == NO_ENTRY);
  return Error::None;
}

Error CopyOne(TreeCopy& copy, EntryPointer pointer, const DirectoryEntry& entry,
              EntryPointer sibling, DirectoryEntry out, EntryPointer* made) {
  // `out` starts with the source's fields; its secondary and sibling pointers belong to the old
  // chain and are replaced here.
  out.secondary = NO_ENTRY;
  SetBit(&out, STATUS_SECONDARY_OPEN | STATUS_ACTIVE, true);
  out.sibling = sibling;
  SetBit(&out, STATUS_SIBLING_OPEN, sibling == NO_ENTRY);
  const uint16_t type = EntryType(entry.status);
  const Error result = type == ENTRY_FILE        ? CopyFile(copy, pointer, entry, &out)
                       : type == ENTRY_DIRECTORY ? CopyDirectory(copy, pointer, &out)
                                                 : Error::BadStructure;
  if (result != Error::None) return result;
  uint16_t granted = 0;
  if (const Error error = copy.volume.Allocate(made, DirectoryEntry::SIZE, true, &granted);
      error != Error::None)
    return error;
  return copy.volume.WriteDirectoryEntry(*made, out);
}

}  // namespace

Error CopyEntryTree(Ffs2Volume& volume, EntryPointer pointer, const DirectoryEntry& entry,
                    const DirectoryEntry& named, EntryPointer sibling, EntryPointer* copy) {
  TreeCopy tree{volume, {}, 0};
  // Only the top entry takes the new name; those below keep theirs, as CopyDirectory passes each
  // child's own fields.
  DirectoryEntry out = entry;
  std::copy(named.name, named.name + NAME_BYTES, out.name);
  std::copy(named.extension, named.extension + EXTENSION_BYTES, out.extension);
  return CopyOne(tree, pointer, entry, sibling, out, copy);
}

}  // namespace ffs2
