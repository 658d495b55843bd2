// Linking a new entry into the current directory: it becomes the last of the chain.
#include "ffs2/bitclearing.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::LinkIntoCurrentDirectory(EntryPointer newEntry) {
  const EntryPointer directoryPointer = CurrentDirectory();
  DirectoryEntry directory;
  if (!ReadDirectoryEntry(directoryPointer, &directory)) return 0;
  if (directory.primary == NO_ENTRY) {
    LinkFirstChild(&directory, newEntry);
    return WriteDirectoryEntry(directoryPointer, directory);
  }
  // The last entry of the chain, deleted ones included, each taken as its newest version.
  ChainGuard guard;
  EntryPointer pointer = directory.primary;
  DirectoryEntry entry;
  for (;;) {
    if (!guard.Visit(pointer)) {
      status = StatusBadStructure;
      return 0;
    }
    if (!ReadDirectoryEntry(pointer, &entry)) return 0;
    if (EntryType(entry.status) == ENTRY_INVALID) {
      status = StatusBadStructure;
      return 0;
    }
    if (IsReplaced(entry.status)) {
      pointer = entry.secondary;
      if (pointer == NO_ENTRY) {
        // Replaced by nothing: there is no version to extend.
        status = StatusBadStructure;
        return 0;
      }
      continue;
    }
    if (entry.sibling == NO_ENTRY) break;
    pointer = entry.sibling;
  }
  LinkSibling(&entry, newEntry);
  return WriteDirectoryEntry(pointer, entry);
}
