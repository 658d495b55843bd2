// Walking a directory's chain: replaced entries are read as their replacement, deleted
// entries are passed over, an invalid entry ends the walk.
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

// Status is reset first, so after a 0 result StatusBadStructure tells a loop or an invalid entry
// from a plain end of the chain.
uint16_t Ffs2Volume::FirstEntry(DirectoryCursor* cursor, DirectoryEntry* entry) {
  status = StatusOk;
  return StartWalk(CurrentDirectory(), cursor, entry);
}

uint16_t Ffs2Volume::NextEntry(DirectoryCursor* cursor, DirectoryEntry* entry) {
  status = StatusOk;
  // A finished or failed walk leaves no pointer in the cursor, so further calls return 0 without
  // reading.
  if (cursor->pointer == NO_ENTRY) return 0;
  // The sibling was saved when the current entry was read; a link written to that entry since then
  // is not seen.
  return WalkChain(cursor->sibling, cursor, entry);
}

// The directory entry is taken as stored; its contents start at its primary pointer.
uint16_t Ffs2Volume::StartWalk(EntryPointer directory, DirectoryCursor* cursor,
                               DirectoryEntry* entry) {
  *cursor = DirectoryCursor();
  DirectoryEntry stored;
  if (!ReadDirectoryEntry(directory, &stored)) return 0;
  if (EntryType(stored.status) != ENTRY_DIRECTORY) {
    status = StatusBadStructure;
    return 0;
  }
  return WalkChain(stored.primary, cursor, entry);
}

// The guard lives in the cursor and spans all steps of one walk, so a loop is caught even when it
// closes several calls later. StartWalk begins with a fresh one.
uint16_t Ffs2Volume::WalkChain(EntryPointer pointer, DirectoryCursor* cursor,
                               DirectoryEntry* entry) {
  cursor->pointer = NO_ENTRY;
  while (pointer != NO_ENTRY) {
    if (!cursor->guard.Visit(pointer)) {
      status = StatusBadStructure;
      return 0;
    }
    DirectoryEntry read;
    if (!ReadDirectoryEntry(pointer, &read)) return 0;
    if (EntryType(read.status) == ENTRY_INVALID) {
      status = StatusBadStructure;
      return 0;
    }
    // Tested before the active state, so a replaced entry is never returned. If A is replaced by
    // B, the walk continues at B and later follows B's sibling, not A's.
    if (IsReplaced(read.status)) {
      pointer = read.secondary;
    } else if (!IsActive(read.status)) {
      pointer = read.sibling;
    } else {
      cursor->pointer = pointer;
      cursor->sibling = read.sibling;
      *entry = read;
      return 1;
    }
  }
  return 0;
}

// The first match in chain order wins. NO_ENTRY stands for a missing name and for a broken walk
// alike, and status is not reset here.
EntryPointer Ffs2Volume::FindInDirectory(EntryPointer directory, uint16_t type,
                                         const std::string& name, const std::string& extension) {
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (uint16_t found = StartWalk(directory, &cursor, &entry); found != 0;
       found = WalkChain(cursor.sibling, &cursor, &entry)) {
    if (EntryType(entry.status) == type &&
        NameMatches(entry.name, entry.extension, name, extension))
      return cursor.pointer;
  }
  return NO_ENTRY;
}
