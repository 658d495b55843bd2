// Writing a card file: each chunk becomes one extent, placed in as few pieces as the free
// space allows, and is complete on the card when the call returns.
#include "ffs2/bitclearing.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::WriteCardFile(uint16_t handle, const void* buffer, uint16_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t count = 0;
  uint16_t written = 0;
  // At least one chunk, so that an empty write still gives the file an extent.
  do {
    written = WriteCardChunk(handle, bytes + count, static_cast<uint16_t>(length - count));
    count = static_cast<uint16_t>(count + written);
  } while (count < length && status == StatusOk && written != 0);
  return count;
}

uint16_t Ffs2Volume::WriteCardChunk(uint16_t handle, const void* buffer, uint16_t size) {
  status = StatusOk;
  OpenFile* file = openFiles_.Find(handle);
  if (file == nullptr) {
    status = StatusBadHandle;
    return 0;
  }
  EntryPointer data = NO_ENTRY;
  uint16_t granted = 0;
  if (!Allocate(&data, size, false, &granted)) return 0;
  EntryPointer info = NO_ENTRY;
  uint16_t infoGranted = 0;
  if (!Allocate(&info, FileInfoEntry::SIZE, true, &infoGranted)) return 0;
  if (granted > 0 && !WriteEntry(data, buffer, granted)) return 0;

  FileInfoEntry entry;
  entry.status = STATUS_NEW_FILE_INFO;
  entry.extent = data;
  entry.next = NO_ENTRY;
  entry.secondary = NO_ENTRY;
  entry.attributes = file->fileEntry.attributes;
  entry.time = file->fileEntry.time;
  entry.date = file->fileEntry.date;
  entry.reserved = 0;
  entry.extentLength = granted;
  entry.reserved2 = 0;
  if (!WriteFileInfoEntry(info, entry) || !LinkExtent(file, info)) return 0;

  file->currentInfo = entry;
  file->currentInfoPointer = info;
  file->position += granted;
  file->extentStart += granted;
  return granted;
}

// The entry that gets the new extent is read from the card again and changed there: a
// copy kept since the file was made may no longer match the card, and writing it back
// could need bits set again.
uint16_t Ffs2Volume::LinkExtent(OpenFile* file, EntryPointer info) {
  if (file->currentInfoPointer == NO_ENTRY) {
    DirectoryEntry stored;
    if (!ReadDirectoryEntry(file->fileEntryPointer, &stored)) return 0;
    if (stored.primary != NO_ENTRY) {
      status = StatusBadStructure;
      return 0;
    }
    LinkFirstExtent(&stored, info);
    if (!WriteDirectoryEntry(file->fileEntryPointer, stored)) return 0;
    file->fileEntry = stored;
    return 1;
  }
  FileInfoEntry stored;
  if (!ReadFileInfoEntry(file->currentInfoPointer, &stored)) return 0;
  if (stored.next != NO_ENTRY) {
    status = StatusBadStructure;
    return 0;
  }
  LinkNextExtent(&stored, info);
  return WriteFileInfoEntry(file->currentInfoPointer, stored);
}
