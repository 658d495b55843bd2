// The step from one extent of a file to the next one in force.
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

// Follows secondary from a replaced entry and next from an inactive one until an active extent
// turns up. NO_ENTRY with StatusOk means a failed read. Passing the same guard to successive calls
// also catches a loop back to an earlier extent.
EntryPointer Ffs2Volume::NextExtent(EntryPointer pointer, ChainGuard* guard, FileInfoEntry* info) {
  status = StatusOk;
  ChainGuard ownGuard;
  if (guard == nullptr) guard = &ownGuard;
  while (pointer != NO_ENTRY) {
    if (!guard->Visit(pointer)) {
      status = StatusBadStructure;
      return NO_ENTRY;
    }
    FileInfoEntry read;
    if (!ReadFileInfoEntry(pointer, &read)) return NO_ENTRY;
    if (EntryType(read.status) != ENTRY_FILE_INFO) {
      status = StatusBadStructure;
      return NO_ENTRY;
    }
    if (IsReplaced(read.status)) {
      pointer = read.secondary;
    } else if (IsActive(read.status)) {
      *info = read;
      return pointer;
    } else {
      pointer = read.next;
    }
  }
  status = StatusEndOfChain;
  return NO_ENTRY;
}
