// Opening a card file for reading: its entry and its first extent in force.
#include <memory>
#include <new>

#include "ffs2/cardpath.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

namespace {

// The first file information entry of the chain, reached through replacements and
// through entries of other kinds by their pointer at offset 6. False when a read failed
// or the chain is broken; true with `*found` none when the file has no extent.
bool FindFirstExtentEntry(Ffs2Volume& volume, OpenFile* file, EntryPointer* found,
                          FileInfoEntry* info) {
  EntryPointer pointer = file->fileEntry.primary;
  while (pointer != NO_ENTRY) {
    if (!file->extentWalk.Visit(pointer)) {
      volume.status = StatusBadStructure;
      return false;
    }
    FileInfoEntry read;
    if (!volume.ReadFileInfoEntry(pointer, &read)) return false;
    const uint16_t type = EntryType(read.status);
    if (type == ENTRY_INVALID) {
      volume.status = StatusBadStructure;
      return false;
    }
    if (type == ENTRY_FILE_INFO) {
      *found = pointer;
      *info = read;
      return true;
    }
    pointer = IsReplaced(read.status) ? read.secondary : read.next;
  }
  *found = NO_ENTRY;
  return true;
}

}  // namespace

uint16_t Ffs2Volume::OpenCardFile(const char* pathText) {
  status = StatusOk;
  std::unique_ptr<OpenFile> file(new (std::nothrow) OpenFile);
  if (!file) {
    status = StatusNoMemory;
    return NO_HANDLE;
  }
  const std::string path = UpperCasePath(pathText);
  file->fileEntryPointer = FindFile(path.c_str());
  if (file->fileEntryPointer == NO_ENTRY) {
    if (status == StatusOk) status = StatusNotFound;
    return NO_HANDLE;
  }
  if (!ReadDirectoryEntry(file->fileEntryPointer, &file->fileEntry)) return NO_HANDLE;

  EntryPointer first = NO_ENTRY;
  FileInfoEntry info;
  if (!FindFirstExtentEntry(*this, file.get(), &first, &info)) return NO_HANDLE;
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
      if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) return NO_HANDLE;
    }
  }
  if (status != StatusOk) return NO_HANDLE;

  const uint16_t handle = openFiles_.NextHandle();
  if (handle == 0) {
    status = StatusNoMemory;
    return NO_HANDLE;
  }
  file->handle = handle;
  if (!openFiles_.Add(std::move(file))) {
    status = StatusNoMemory;
    return NO_HANDLE;
  }
  return handle;
}
