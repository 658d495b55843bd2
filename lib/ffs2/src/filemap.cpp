#include "filemap.h"

#include <algorithm>

#include "chainwalk.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

size_t FileMap::ExtentFrom(uint64_t offset) const {
  const auto found =
      std::upper_bound(extents.begin(), extents.end(), offset,
                       [](uint64_t at, const MappedExtent& extent) { return at < extent.End(); });
  return static_cast<size_t>(found - extents.begin());
}

namespace {

MapResult FromEnd(ChainEnd end) {
  switch (end) {
    case ChainEnd::Taken:
    case ChainEnd::End: return MapResult::Done;
    case ChainEnd::Broken: return MapResult::Broken;
    case ChainEnd::ReadFailed: return MapResult::ReadFailed;
  }
  return MapResult::Broken;
}

// The date, time and attributes: the first entry in force from the file entry on, by the
// pointer at offset 6, that holds them. A file entry reads as a file information entry in
// every field this walk looks at.
MapResult FindHolder(Ffs2Volume& volume, EntryPointer file, FileMap* map) {
  ChainGuard guard;
  EntryPointer pointer = file;
  FileInfoEntry read;
  const ChainEnd end = FollowChain(
      ChainRule{}, guard, &pointer, &read,
      [&volume](EntryPointer at, FileInfoEntry* e) { return volume.ReadFileInfoEntry(at, e) != 0; },
      [](const FileInfoEntry& e) { return HasCurrentDateTime(e.status); });
  if (end == ChainEnd::End) {
    // No entry holds them (a chain no writer here leaves): the file entry's own stand in,
    // and a change of them goes to the file entry.
    map->holder = file;
    map->holderIsFile = true;
    map->attributes = map->fileEntry.attributes;
    map->date = map->fileEntry.date;
    map->time = map->fileEntry.time;
    return MapResult::Done;
  }
  if (end != ChainEnd::Taken) return FromEnd(end);
  map->holder = pointer;
  map->holderIsFile = pointer == file;
  map->attributes = read.attributes;
  map->date = read.date;
  map->time = read.time;
  return MapResult::Done;
}

}  // namespace

MapResult ReadFileMap(Ffs2Volume& volume, EntryPointer file, const DirectoryEntry& entry,
                      FileMap* map) {
  *map = FileMap();
  map->file = file;
  map->fileEntry = entry;
  map->tail = file;
  map->tailIsFile = true;
  EntryPointer pointer = entry.primary;
  if (pointer != NO_ENTRY) {
    // Deleted entries are offered so that the last of the chain is known; every entry on a
    // file's chain must be a file information entry.
    ChainRule rule;
    rule.onlyType = ENTRY_FILE_INFO;
    rule.offersDeleted = true;
    ChainGuard guard;
    FileInfoEntry read;
    FileInfoEntry last;
    bool any = false;
    const ChainEnd end = FollowChain(
        rule, guard, &pointer, &read,
        [&volume](EntryPointer at, FileInfoEntry* e) {
          return volume.ReadFileInfoEntry(at, e) != 0;
        },
        [&](const FileInfoEntry& e) {
          if (IsActive(e.status)) {
            MappedExtent extent;
            extent.start = map->size;
            extent.pointer = pointer;
            extent.info = e;
            map->extents.push_back(extent);
            map->size += e.extentLength;
          }
          map->tail = pointer;
          last = e;
          any = true;
          return false;
        });
    if (end != ChainEnd::End) return FromEnd(end);
    map->tailIsFile = false;
    // A walk that ended at a replacement by nothing has no last entry to extend.
    if (!any || last.next != NO_ENTRY) map->tail = NO_ENTRY;
  }
  return FindHolder(volume, file, map);
}

}  // namespace ffs2
