// Creating a file on the card: its entry is linked into the directory at once, its data
// follows extent by extent through WriteCardFile.
#include <memory>
#include <new>

#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::CreateCardFile(const char* path, uint8_t attributes, uint16_t date,
                                    uint16_t time) {
  status = StatusOk;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) {
    status = StatusNoMemory;
    return NO_HANDLE;
  }
  if (!PrepareNewEntry(path, &file->fileEntry)) return NO_HANDLE;
  DirectoryEntry& entry = file->fileEntry;
  entry.status = STATUS_NEW_FILE;
  entry.attributes = attributes;
  entry.time = time;
  entry.date = date;

  // The handle is settled before anything is written, so that a file never lands on the
  // card without one.
  const uint16_t handle = openFiles_.NextHandle();
  uint16_t result = NO_HANDLE;
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  if (handle == 0) {
    status = StatusNoMemory;
  } else if (Allocate(&pointer, DirectoryEntry::SIZE, true, &granted) &&
             WriteDirectoryEntry(pointer, entry) && LinkIntoCurrentDirectory(pointer)) {
    file->fileEntryPointer = pointer;
    file->handle = handle;
    if (openFiles_.Add(std::move(file))) {
      result = handle;
    } else {
      status = StatusNoMemory;
    }
  }
  RestorePath();
  return result;
}
