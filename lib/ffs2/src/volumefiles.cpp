// Files and directories: creating, opening, reading, writing and closing card files,
// and making directories.
#include <algorithm>
#include <memory>
#include <new>

#include "allocator.h"
#include "bitclearing.h"
#include "blockmap.h"
#include "chainwalk.h"
#include "ffs2/cardpath.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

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

// A directory part that cannot be entered is NotFound, whatever stopped the walk.
Error Ffs2Volume::PrepareNewEntry(const DirectoryPath& from, const char* pathText,
                                  DirectoryEntry* entry, EntryPointer* parent) {
  const std::string path = UpperCasePath(pathText);
  const SplitCardPath split = SplitPath(path);
  const size_t slash = path.rfind('\\');
  const std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
  DirectoryPath where = from;
  if (!split.directory.empty() && ChangeDirectory(&where, split.directory.c_str()) != Error::None)
    return Error::NotFound;
  if (!NameCanBeStored(split, component) ||
      !FillNameFields(split.name, split.extension, entry->name, entry->extension))
    return Error::BadName;
  *parent = where.Current();
  entry->sibling = NO_ENTRY;
  entry->primary = NO_ENTRY;
  entry->secondary = NO_ENTRY;
  entry->reserved = 0;
  entry->nameLength = NAME_LENGTH_WRITTEN;
  return Error::None;
}

// Creating a file on the card: its entry is linked into the directory at once, its data
// follows extent by extent through WriteCardFile.
Error Ffs2Volume::CreateCardFile(const DirectoryPath& from, const char* path, uint8_t attributes,
                                 uint16_t date, uint16_t time, uint16_t* handle) {
  *handle = NO_FILE_HANDLE;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) return Error::NoMemory;
  EntryPointer parent = NO_ENTRY;
  if (const Error error = PrepareNewEntry(from, path, &file->fileEntry, &parent);
      error != Error::None)
    return error;
  DirectoryEntry& entry = file->fileEntry;
  entry.status = STATUS_NEW_FILE;
  entry.attributes = attributes;
  entry.time = time;
  entry.date = date;

  // The handle is settled before anything is written, so that a file never lands on the
  // card without one.
  const uint16_t next = openFiles_.NextHandle();
  if (next == 0) return Error::NoMemory;
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  Error error = allocator_->Allocate(DirectoryEntry::SIZE, true, &pointer, &granted);
  if (error == Error::None) error = blocks_->WriteDirectoryEntry(pointer, entry);
  if (error == Error::None) error = LinkNewEntry(parent, pointer);
  if (error != Error::None) return error;
  file->fileEntryPointer = pointer;
  file->handle = next;
  if (!openFiles_.Add(std::move(file))) return Error::NoMemory;
  *handle = next;
  return Error::None;
}

// Opening a card file for reading: its entry and its first extent in force.
namespace {

// The first file information entry of the chain, reached through replacements and
// through entries of other kinds by their pointer at offset 6; `*found` none when the
// file has no extent.
Error FindFirstExtentEntry(BlockMap& blocks, OpenFile* file, EntryPointer* found,
                           FileInfoEntry* info) {
  ChainRule rule;
  rule.offersDeleted = true;
  rule.offersReplaced = true;
  EntryPointer pointer = file->fileEntry.primary;
  Error readError = Error::None;
  switch (FollowChain(
      rule, file->extentWalk, &pointer, info,
      [&](EntryPointer at, FileInfoEntry* e) {
        readError = blocks.ReadFileInfoEntry(at, e);
        return readError == Error::None;
      },
      [](const FileInfoEntry& e) { return EntryType(e.status) == ENTRY_FILE_INFO; })) {
    case ChainEnd::Taken: *found = pointer; return Error::None;
    case ChainEnd::End: *found = NO_ENTRY; return Error::None;
    case ChainEnd::Broken: return Error::BadStructure;
    case ChainEnd::ReadFailed: return readError;
  }
  return Error::BadStructure;
}

}  // namespace

Error Ffs2Volume::OpenCardFile(const DirectoryPath& from, const char* pathText, uint16_t* handle) {
  *handle = NO_FILE_HANDLE;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) return Error::NoMemory;
  const std::string path = UpperCasePath(pathText);
  Error error = FindFile(from, path.c_str(), &file->fileEntryPointer);
  if (error == Error::None)
    error = blocks_->ReadDirectoryEntry(file->fileEntryPointer, &file->fileEntry);
  EntryPointer first = NO_ENTRY;
  FileInfoEntry info;
  if (error == Error::None) error = FindFirstExtentEntry(*blocks_, file.get(), &first, &info);
  if (error != Error::None) return error;
  if (first != NO_ENTRY) {
    if (IsActive(info.status) && !IsReplaced(info.status)) {
      file->currentInfoPointer = first;
      file->currentInfo = info;
    } else {
      // The first extent was replaced or deleted: go on from it as the next-extent step
      // would after reading it again.
      EntryPointer next = IsReplaced(info.status) ? info.secondary : info.next;
      error = NextExtent(&next, &file->extentWalk, &file->currentInfo);
      if (error != Error::None) return error;
      // A file whose first extent gave way to none is not one this library reads.
      if (next == NO_ENTRY) return Error::BadStructure;
      file->currentInfoPointer = next;
    }
  }

  const uint16_t next = openFiles_.NextHandle();
  if (next == 0) return Error::NoMemory;
  file->handle = next;
  if (!openFiles_.Add(std::move(file))) return Error::NoMemory;
  *handle = next;
  return Error::None;
}

// Reading a card file: its extents in chain order, an extent in pieces when the caller's
// buffer ends inside it.
Error Ffs2Volume::ReadCardFile(uint16_t handle, void* buffer, uint16_t length, uint16_t* count) {
  *count = 0;
  OpenFile* file = openFiles_.Find(handle);
  if (file == nullptr) return Error::NotFound;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  while (length > 0 && file->currentInfoPointer != NO_ENTRY) {
    const uint32_t extentLength = file->currentInfo.extentLength;
    const uint32_t inExtent = file->position - file->extentStart;
    const uint32_t available = extentLength > inExtent ? extentLength - inExtent : 0;
    const uint16_t chunk = static_cast<uint16_t>(std::min<uint32_t>(available, length));
    if (chunk > 0) {
      const Error error =
          blocks_->ReadEntry(file->currentInfo.extent, bytes + *count, chunk, inExtent);
      // A failed read must not look like the end of the file, or a copy would pass for
      // whole.
      if (error != Error::None)
        return error == Error::BadStructure ? Error::BadStructure : Error::ReadFailed;
    }
    length = static_cast<uint16_t>(length - chunk);
    *count = static_cast<uint16_t>(*count + chunk);
    file->position += chunk;
    if (length == 0) break;
    file->extentStart += extentLength;
    EntryPointer next = file->currentInfo.next;
    const Error error = NextExtent(&next, &file->extentWalk, &file->currentInfo);
    file->currentInfoPointer = next;
    if (error != Error::None)
      return error == Error::BadStructure ? Error::BadStructure : Error::ReadFailed;
  }
  return Error::None;
}

// Writing a card file: each chunk becomes one extent, placed in as few pieces as the free
// space allows, and is complete on the card when the call returns.
Error Ffs2Volume::WriteCardFile(uint16_t handle, const void* buffer, uint16_t length,
                                uint16_t* count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  *count = 0;
  uint16_t written = 0;
  Error error = Error::None;
  // At least one chunk, so that an empty write still gives the file an extent.
  do {
    error =
        WriteCardChunk(handle, bytes + *count, static_cast<uint16_t>(length - *count), &written);
    *count = static_cast<uint16_t>(*count + written);
  } while (*count < length && error == Error::None && written != 0);
  return error;
}

Error Ffs2Volume::WriteCardChunk(uint16_t handle, const void* buffer, uint16_t size,
                                 uint16_t* written) {
  *written = 0;
  OpenFile* file = openFiles_.Find(handle);
  if (file == nullptr) return Error::NotFound;
  EntryPointer data = NO_ENTRY;
  uint16_t granted = 0;
  if (const Error error = allocator_->Allocate(size, false, &data, &granted); error != Error::None)
    return error;
  EntryPointer info = NO_ENTRY;
  uint16_t infoGranted = 0;
  if (const Error error = allocator_->Allocate(FileInfoEntry::SIZE, true, &info, &infoGranted);
      error != Error::None)
    return error;
  if (granted > 0)
    if (const Error error = blocks_->WriteEntry(data, buffer, granted); error != Error::None)
      return error;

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
  Error error = blocks_->WriteFileInfoEntry(info, entry);
  if (error == Error::None) error = LinkExtent(file, info);
  if (error != Error::None) return error;

  file->currentInfo = entry;
  file->currentInfoPointer = info;
  file->position += granted;
  file->extentStart += granted;
  *written = granted;
  return Error::None;
}

// The entry that gets the new extent is read from the card again and changed there: a
// copy kept since the file was made may no longer match the card, and writing it back
// could need bits set again.
Error Ffs2Volume::LinkExtent(OpenFile* file, EntryPointer info) {
  if (file->currentInfoPointer == NO_ENTRY) {
    DirectoryEntry stored;
    if (const Error error = blocks_->ReadDirectoryEntry(file->fileEntryPointer, &stored);
        error != Error::None)
      return error;
    if (stored.primary != NO_ENTRY) return Error::BadStructure;
    LinkFirstExtent(&stored, info);
    if (const Error error = blocks_->WriteDirectoryEntry(file->fileEntryPointer, stored);
        error != Error::None)
      return error;
    file->fileEntry = stored;
    return Error::None;
  }
  FileInfoEntry stored;
  if (const Error error = blocks_->ReadFileInfoEntry(file->currentInfoPointer, &stored);
      error != Error::None)
    return error;
  if (stored.next != NO_ENTRY) return Error::BadStructure;
  LinkNextExtent(&stored, info);
  return blocks_->WriteFileInfoEntry(file->currentInfoPointer, stored);
}

// Closing a card file: nothing is left to write, every extent is complete already.
Error Ffs2Volume::CloseCardFile(uint16_t handle) {
  return openFiles_.Remove(handle) ? Error::None : Error::NotFound;
}

// Making a directory on the card.
Error Ffs2Volume::MakeCardDirectory(const DirectoryPath& from, const char* path) {
  DirectoryEntry entry;
  EntryPointer parent = NO_ENTRY;
  if (const Error error = PrepareNewEntry(from, path, &entry, &parent); error != Error::None)
    return error;
  entry.status = STATUS_NEW_DIRECTORY;
  entry.attributes = ATTRIBUTE_DIRECTORY;
  entry.time = 0;
  entry.date = 0;

  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  Error error = allocator_->Allocate(DirectoryEntry::SIZE, true, &pointer, &granted);
  if (error == Error::None) error = blocks_->WriteDirectoryEntry(pointer, entry);
  if (error == Error::None) error = LinkNewEntry(parent, pointer);
  return error;
}

}  // namespace ffs2
