#include "ffs2/spacecount.h"

#include "ffs2/allocationentry.h"
#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrystatus.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

namespace {

constexpr uint32_t ALLOCATION_ENTRY = AllocationEntry::SIZE;
constexpr uint32_t DIRECTORY_ENTRY = DirectoryEntry::SIZE;
constexpr uint32_t FILE_INFO_ENTRY = FileInfoEntry::SIZE;
// Every walk step reads a directory entry's bytes, also for a file information entry.
constexpr uint32_t STEP_READ = DirectoryEntry::SIZE;

// What one whole check walk has seen: each entry is visited at most once, so loops and
// shared subtrees cannot make the walk run on.
struct TreeWalk {
  Ffs2Volume& volume;
  SpaceCounters* counters;
  ChainGuard visited;
  uint16_t depth = 0;
};

// One step's read. A structure that cannot be reached counts as an invalid entry (the walk
// ends, the result stands); only a failed read of the card gives 0.
bool ReadStep(TreeWalk& walk, EntryPointer pointer, uint8_t* bytes, uint16_t* result) {
  if (!walk.visited.Visit(pointer)) {
    walk.volume.status = StatusBadStructure;
    *result = 1;
    return false;
  }
  if (walk.volume.ReadEntry(pointer, bytes, STEP_READ) != 0) {
    *result = 1;
    return true;
  }
  *result = walk.volume.status == StatusBadStructure ? 1 : 0;
  return false;
}

uint16_t CountFiles(TreeWalk& walk, EntryPointer pointer) {
  if (pointer == NO_ENTRY) return 1;  // a file without data
  uint8_t bytes[STEP_READ];
  uint16_t result = 0;
  if (!ReadStep(walk, pointer, bytes, &result)) return result;
  for (;;) {
    const FileInfoEntry entry = FileInfoEntry::Decode(bytes);
    const uint16_t type = EntryType(entry.status);
    if (type == ENTRY_INVALID) {
      walk.volume.status = StatusBadStructure;
      return 1;
    }
    walk.counters->allocationBytes += ALLOCATION_ENTRY;
    if (IsReplaced(entry.status)) {
      pointer = entry.secondary;
    } else if (!IsActive(entry.status)) {
      pointer = entry.next;
    } else {
      if (type != ENTRY_FILE_INFO) {
        walk.volume.status = StatusBadStructure;
        return 1;
      }
      walk.counters->fileBytes += entry.extentLength;
      walk.counters->fileControlBytes += FILE_INFO_ENTRY;
      walk.counters->allocationBytes += ALLOCATION_ENTRY;
      pointer = entry.next;
    }
    if (pointer == NO_ENTRY) return 1;
    if (!ReadStep(walk, pointer, bytes, &result)) return result;
  }
}

// The root entry's own chain is level 1; the contents of the deepest directory the
// current path can hold are level PATH_LIMIT + 1.
constexpr uint16_t DEEPEST_LEVEL = PATH_LIMIT + 1;

uint16_t CountEntries(TreeWalk& walk, EntryPointer pointer) {
  if (++walk.depth > DEEPEST_LEVEL) {
    walk.volume.status = StatusBadStructure;
    --walk.depth;
    return 1;
  }
  uint8_t bytes[STEP_READ];
  uint16_t result = 0;
  if (ReadStep(walk, pointer, bytes, &result)) {
    for (;;) {
      // A file information entry keeps its chain pointer at offset 6, where a directory
      // entry keeps its contents.
      const DirectoryEntry entry = DirectoryEntry::Decode(bytes);
      const uint16_t type = EntryType(entry.status);
      if (type == ENTRY_INVALID) {
        walk.volume.status = StatusBadStructure;
        break;
      }
      walk.counters->allocationBytes += ALLOCATION_ENTRY;
      const EntryPointer onward = type == ENTRY_FILE_INFO ? entry.primary : entry.sibling;
      if (IsReplaced(entry.status)) {
        pointer = entry.secondary;
      } else if (!IsActive(entry.status)) {
        pointer = onward;
      } else {
        if (type == ENTRY_DIRECTORY) {
          walk.counters->directoryBytes += DIRECTORY_ENTRY;
          if (entry.primary != NO_ENTRY) result = CountEntries(walk, entry.primary);
        } else if (type == ENTRY_FILE) {
          walk.counters->fileControlBytes += DIRECTORY_ENTRY;
          result = CountFiles(walk, entry.primary);
        }
        pointer = onward;
      }
      if (pointer == NO_ENTRY) break;
      if (!ReadStep(walk, pointer, bytes, &result)) break;
    }
  }
  --walk.depth;
  return result;
}

}  // namespace

uint16_t CountTree(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters) {
  TreeWalk walk{volume, counters, {}, 0};
  return CountEntries(walk, pointer == NO_ENTRY ? volume.RootDirectory() : pointer);
}

uint16_t CountFileChain(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters) {
  TreeWalk walk{volume, counters, {}, 0};
  return CountFiles(walk, pointer);
}

}  // namespace ffs2
