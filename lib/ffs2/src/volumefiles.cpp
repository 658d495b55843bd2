// Files and directories: creating, opening, reading, writing and closing card files,
// and making directories.
#include "ffs2/ffs2volume.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bitclearing.h"
#include "chainwalk.h"
#include "ffs2/cardpath.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

// The common start of creating a file or a directory: the parent directory is entered
// and the entry's name fields are filled.
namespace {

// Only names that a later lookup can find again: one dot at most, parts that fit.
bool NameCanBeStored(const SplitCardPath& split, const std::string& component) {
  if (component.empty() || component == "." || component == "..") return false;
  return split.name.find('.') == std::string::npos;
}

}  // namespace

// On failure, StatusNotFound.
bool Ffs2Volume::PrepareNewEntry(const DirectoryPath& from, const char* pathText,
                                 DirectoryEntry* entry, EntryPointer* parent) {
  const std::string path = UpperCasePath(pathText);
  const SplitCardPath split = SplitPath(path);
  const size_t slash = path.rfind('\\');
  const std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
  DirectoryPath where = from;
  if (!split.directory.empty() && !ChangeDirectory(&where, split.directory.c_str())) {
    status = StatusNotFound;
    return false;
  }
  if (!NameCanBeStored(split, component) ||
      !FillNameFields(split.name, split.extension, entry->name, entry->extension)) {
    status = StatusNotFound;
    return false;
  }
  *parent = where.Current();
  entry->sibling = NO_ENTRY;
  entry->primary = NO_ENTRY;
  entry->secondary = NO_ENTRY;
  entry->reserved = 0;
  entry->nameLength = NAME_LENGTH_WRITTEN;
  return true;
}

// Creating a file on the card: its entry is linked into the directory at once, its data
// follows extent by extent through WriteCardFile.
uint16_t Ffs2Volume::CreateCardFile(const DirectoryPath& from, const char* path, uint8_t attributes,
                                    uint16_t date, uint16_t time) {
  status = StatusOk;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) {
    status = StatusNoMemory;
    return NO_FILE_HANDLE;
  }
  EntryPointer parent = NO_ENTRY;
  if (!PrepareNewEntry(from, path, &file->fileEntry, &parent)) return NO_FILE_HANDLE;
  DirectoryEntry& entry = file->fileEntry;
  entry.status = STATUS_NEW_FILE;
  entry.attributes = attributes;
  entry.time = time;
  entry.date = date;

  // The handle is settled before anything is written, so that a file never lands on the
  // card without one.
  const uint16_t handle = openFiles_.NextHandle();
  uint16_t result = NO_FILE_HANDLE;
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  if (handle == 0) {
    status = StatusNoMemory;
  } else if (Allocate(&pointer, DirectoryEntry::SIZE, true, &granted) &&
             WriteDirectoryEntry(pointer, entry) && LinkNewEntry(parent, pointer)) {
    file->fileEntryPointer = pointer;
    file->handle = handle;
    if (openFiles_.Add(std::move(file))) {
      result = handle;
    } else {
      status = StatusNoMemory;
    }
  }
  return result;
}

// Opening a card file for reading: its entry and its first extent in force.
namespace {

// The first file information entry of the chain, reached through replacements and
// through entries of other kinds by their pointer at offset 6. False when a read failed
// or the chain is broken; true with `*found` none when the file has no extent.
bool FindFirstExtentEntry(Ffs2Volume& volume, OpenFile* file, EntryPointer* found,
                          FileInfoEntry* info) {
  ChainRule rule;
  rule.offersDeleted = true;
  rule.offersReplaced = true;
  EntryPointer pointer = file->fileEntry.primary;
  switch (FollowChain(
      rule, file->extentWalk, &pointer, info,
      [&volume](EntryPointer at, FileInfoEntry* e) { return volume.ReadFileInfoEntry(at, e) != 0; },
      [](const FileInfoEntry& e) { return EntryType(e.status) == ENTRY_FILE_INFO; })) {
    case ChainEnd::Taken: *found = pointer; return true;
    case ChainEnd::End: *found = NO_ENTRY; return true;
    case ChainEnd::Broken: volume.status = StatusBadStructure; return false;
    case ChainEnd::ReadFailed: return false;
  }
  return false;
}

}  // namespace

uint16_t Ffs2Volume::OpenCardFile(const DirectoryPath& from, const char* pathText) {
  status = StatusOk;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) {
    status = StatusNoMemory;
    return NO_FILE_HANDLE;
  }
  const std::string path = UpperCasePath(pathText);
  file->fileEntryPointer = FindFile(from, path.c_str());
  if (file->fileEntryPointer == NO_ENTRY) {
    if (status == StatusOk) status = StatusNotFound;
    return NO_FILE_HANDLE;
  }
  if (!ReadDirectoryEntry(file->fileEntryPointer, &file->fileEntry)) return NO_FILE_HANDLE;

  EntryPointer first = NO_ENTRY;
  FileInfoEntry info;
  if (!FindFirstExtentEntry(*this, file.get(), &first, &info)) return NO_FILE_HANDLE;
  if (first != NO_ENTRY) {
    if (IsActive(info.status) && !IsReplaced(info.status)) {
      file->currentInfoPointer = first;
      file->currentInfo = info;
    } else {
      // The first extent was replaced or deleted: go on from it as the next-extent step
      // would after reading it again.
      const EntryPointer from = IsReplaced(info.status) ? info.secondary : info.next;
      file->currentInfoPointer = NextExtent(from, &file->extentWalk, &file->currentInfo);
      // None with StatusOk: a read failed, which must not pass for an empty file.
      if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) return NO_FILE_HANDLE;
    }
  }
  if (status != StatusOk) return NO_FILE_HANDLE;

  const uint16_t handle = openFiles_.NextHandle();
  if (handle == 0) {
    status = StatusNoMemory;
    return NO_FILE_HANDLE;
  }
  file->handle = handle;
  if (!openFiles_.Add(std::move(file))) {
    status = StatusNoMemory;
    return NO_FILE_HANDLE;
  }
  return handle;
}

// Reading a card file: its extents in chain order, an extent in pieces when the caller's
// buffer ends inside it.
uint16_t Ffs2Volume::ReadCardFile(uint16_t handle, void* buffer, uint16_t length) {
  status = StatusOk;
  OpenFile* file = openFiles_.Find(handle);
  if (file == nullptr) {
    status = StatusBadHandle;
    return 0;
  }
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint16_t count = 0;
  while (length > 0) {
    if (file->currentInfoPointer == NO_ENTRY || status != StatusOk) break;
    const uint32_t extentLength = file->currentInfo.extentLength;
    const uint32_t inExtent = file->position - file->extentStart;
    const uint32_t available = extentLength > inExtent ? extentLength - inExtent : 0;
    const uint16_t chunk = static_cast<uint16_t>(std::min<uint32_t>(available, length));
    if (chunk > 0 && !ReadEntry(file->currentInfo.extent, bytes + count, chunk, inExtent)) {
      // A failed read must not look like data still to come, or a caller that reads to
      // the end of the chain would wait for it forever.
      if (status == StatusOk) status = StatusReadFailed;
      break;
    }
    length = static_cast<uint16_t>(length - chunk);
    count = static_cast<uint16_t>(count + chunk);
    file->position += chunk;
    if (length == 0) break;
    file->extentStart += extentLength;
    file->currentInfoPointer =
        NextExtent(file->currentInfo.next, &file->extentWalk, &file->currentInfo);
    // The step ends with a status of its own except when a read failed.
    if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) status = StatusReadFailed;
  }
  if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) status = StatusEndOfChain;
  return count;
}

// Writing a card file: each chunk becomes one extent, placed in as few pieces as the free
// space allows, and is complete on the card when the call returns.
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

// Closing a card file: nothing is left to write, every extent is complete already.
void Ffs2Volume::CloseCardFile(uint16_t handle) {
  status = StatusOk;
  if (!openFiles_.Remove(handle)) status = StatusBadHandle;
}

// Making a directory on the card.
uint16_t Ffs2Volume::MakeCardDirectory(const DirectoryPath& from, const char* path) {
  status = StatusOk;
  DirectoryEntry entry;
  EntryPointer parent = NO_ENTRY;
  if (!PrepareNewEntry(from, path, &entry, &parent)) return 0;
  entry.status = STATUS_NEW_DIRECTORY;
  entry.attributes = ATTRIBUTE_DIRECTORY;
  entry.time = 0;
  entry.date = 0;

  uint16_t result = 0;
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  if (Allocate(&pointer, DirectoryEntry::SIZE, true, &granted) &&
      WriteDirectoryEntry(pointer, entry))
    result = LinkNewEntry(parent, pointer);
  return result;
}

}  // namespace ffs2
