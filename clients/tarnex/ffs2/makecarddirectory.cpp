// Making a directory on the card.
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::MakeCardDirectory(const char* path) {
  status = StatusOk;
  DirectoryEntry entry;
  if (!PrepareNewEntry(path, &entry)) return 0;
  entry.status = STATUS_NEW_DIRECTORY;
  entry.attributes = ATTRIBUTE_DIRECTORY;
  entry.time = 0;
  entry.date = 0;

  uint16_t result = 0;
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  // The entry is written before it is linked, so a failed write leaves no link to it in the
  // parent.
  if (Allocate(&pointer, DirectoryEntry::SIZE, true, &granted) &&
      WriteDirectoryEntry(pointer, entry))
    result = LinkIntoCurrentDirectory(pointer);
  // Needed on failure too, since PrepareNewEntry left the parent as current directory.
  RestorePath();
  return result;
}
