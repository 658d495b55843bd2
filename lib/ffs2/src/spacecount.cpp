#include "ffs2/spacecount.h"

#include "allocationentry.h"
#include "chainwalk.h"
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
  // A structure error was met; from then on a failed read ends a chain as an invalid entry
  // does.
  bool brokenStructure = false;
};

// What a walk of the check passes over: every entry, deleted and replaced ones too.
ChainRule EveryEntry() {
  ChainRule rule;
  rule.offersDeleted = true;
  rule.offersReplaced = true;
  return rule;
}

// One step's read. A structure that cannot be reached counts as an invalid entry (the walk
// ends, the result stands); only a failed read of the card gives 0.
template <typename Entry>
bool ReadStep(TreeWalk& walk, EntryPointer pointer, Entry* entry, uint16_t* result) {
  uint8_t bytes[STEP_READ];
  const Error error = walk.volume.ReadEntry(pointer, bytes, STEP_READ);
  if (error == Error::None) {
    *entry = Entry::Decode(bytes);
    *result = 1;
    return true;
  }
  if (error == Error::BadStructure) walk.brokenStructure = true;
  *result = walk.brokenStructure ? 1 : 0;
  return false;
}

// How a count walk ends: a loop or an invalid entry is a structure error whose result
// stands; a failed read gives what its step gave.
uint16_t WalkResult(TreeWalk& walk, ChainEnd end, uint16_t result) {
  if (end == ChainEnd::Broken) {
    walk.brokenStructure = true;
    return 1;
  }
  return result;
}

uint16_t CountFiles(TreeWalk& walk, EntryPointer pointer) {
  if (pointer == NO_ENTRY) return 1;  // a file without data
  uint16_t result = 1;
  FileInfoEntry entry;
  const ChainEnd end = FollowChain(
      EveryEntry(), walk.visited, &pointer, &entry,
      [&](EntryPointer at, FileInfoEntry* e) { return ReadStep(walk, at, e, &result); },
      [&](const FileInfoEntry& e) {
        walk.counters->allocationBytes += ALLOCATION_ENTRY;
        if (IsReplaced(e.status) || !IsActive(e.status)) return false;
        // An entry in force of another type ends the walk.
        if (EntryType(e.status) != ENTRY_FILE_INFO) return true;
        walk.counters->fileBytes += e.extentLength;
        walk.counters->fileControlBytes += FILE_INFO_ENTRY;
        walk.counters->allocationBytes += ALLOCATION_ENTRY;
        return false;
      });
  if (end == ChainEnd::Taken) {
    walk.brokenStructure = true;
    return 1;
  }
  return WalkResult(walk, end, result);
}

// The root entry's own chain is level 1; the contents of the deepest directory the
// current path can hold are level PATH_LIMIT + 1.
constexpr uint16_t DEEPEST_LEVEL = PATH_LIMIT + 1;

uint16_t CountEntries(TreeWalk& walk, EntryPointer pointer) {
  if (++walk.depth > DEEPEST_LEVEL) {
    walk.brokenStructure = true;
    --walk.depth;
    return 1;
  }
  uint16_t result = 0;
  if (pointer == NO_ENTRY) {
    // Nothing to read: no block carries the pointer.
    walk.brokenStructure = true;
    result = 1;
  } else {
    DirectoryEntry entry;
    const ChainEnd end = FollowChain(
        EveryEntry(), walk.visited, &pointer, &entry,
        [&](EntryPointer at, DirectoryEntry* e) { return ReadStep(walk, at, e, &result); },
        [&](const DirectoryEntry& e) {
          walk.counters->allocationBytes += ALLOCATION_ENTRY;
          if (IsReplaced(e.status) || !IsActive(e.status)) return false;
          const uint16_t type = EntryType(e.status);
          if (type == ENTRY_DIRECTORY) {
            walk.counters->directoryBytes += DIRECTORY_ENTRY;
            if (e.primary != NO_ENTRY) result = CountEntries(walk, e.primary);
          } else if (type == ENTRY_FILE) {
            walk.counters->fileControlBytes += DIRECTORY_ENTRY;
            result = CountFiles(walk, e.primary);
          }
          return false;
        },
        // A file information entry keeps its chain pointer at offset 6, where a directory
        // entry keeps its contents.
        [](const DirectoryEntry& e) {
          return EntryType(e.status) == ENTRY_FILE_INFO ? e.primary : e.sibling;
        });
    result = WalkResult(walk, end, result);
  }
  --walk.depth;
  return result;
}

// The result of the last step, and whether a structure error was met on the way.
Error WalkError(const TreeWalk& walk, uint16_t result) {
  if (result == 0) return Error::ReadFailed;
  return walk.brokenStructure ? Error::BadStructure : Error::None;
}

}  // namespace

Error CountTree(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters) {
  TreeWalk walk{volume, counters, {}, 0};
  return WalkError(walk,
                   CountEntries(walk, pointer == NO_ENTRY ? volume.RootDirectory() : pointer));
}

Error CountFileChain(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters) {
  TreeWalk walk{volume, counters, {}, 0};
  return WalkError(walk, CountFiles(walk, pointer));
}

}  // namespace ffs2
