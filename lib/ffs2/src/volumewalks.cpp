// Walks and lookups: directory chains, files by path, the extents of a file, and the
// date, time and attributes of a file.
#include "ffs2/ffs2volume.h"

#include "allocationentry.h"
#include "bitclearing.h"
#include "blockmap.h"
#include "chainwalk.h"
#include "directoryindex.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

// Walking a directory's chain: replaced entries are read as their replacement, deleted
// entries are passed over, an invalid entry ends the walk.
uint16_t Ffs2Volume::FirstEntry(EntryPointer directory, DirectoryCursor* cursor,
                                DirectoryEntry* entry) {
  status = StatusOk;
  return StartWalk(directory, cursor, entry);
}

uint16_t Ffs2Volume::NextEntry(DirectoryCursor* cursor, DirectoryEntry* entry) {
  status = StatusOk;
  if (cursor->pointer == NO_ENTRY) return 0;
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

uint16_t Ffs2Volume::WalkChain(EntryPointer pointer, DirectoryCursor* cursor,
                               DirectoryEntry* entry) {
  cursor->pointer = NO_ENTRY;
  DirectoryEntry read;
  switch (FollowChain(
      ChainRule{}, cursor->guard, &pointer, &read,
      [this](EntryPointer at, DirectoryEntry* e) { return ReadDirectoryEntry(at, e) != 0; },
      [](const DirectoryEntry&) { return true; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::Broken: status = StatusBadStructure; return 0;
    case ChainEnd::End:
    case ChainEnd::ReadFailed: return 0;
  }
  cursor->pointer = pointer;
  cursor->sibling = read.sibling;
  *entry = read;
  return 1;
}

EntryPointer Ffs2Volume::FindInDirectory(EntryPointer directory, uint16_t type,
                                         const std::string& name, const std::string& extension) {
  EntryPointer kept = NO_ENTRY;
  if (KeepingChains() && FindInKeptChain(directory, type, name, extension, &kept)) return kept;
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

bool Ffs2Volume::KeepingChains() {
  if (chainsGeneration_ != blocks_->Generation()) {
    directories_->Clear();
    chainsGeneration_ = blocks_->Generation();
    chainsRead_ = blocks_->Writes().End();
  }
  const WriteLog& log = blocks_->Writes();
  if (!log.Holds(chainsRead_)) {
    directories_->Clear();
    chainsRead_ = log.End();
  }
  for (; chainsRead_ < log.End(); ++chainsRead_) {
    const LoggedWrite& write = log.At(chainsRead_);
    directories_->Written(write.offset, write.length, write.Data(), write.succeeded,
                          blocks_->BlockSize());
  }
  return blocks_->Remembering() && directories_->Keeping();
}

// Kept chains: while the volume remembers structures, a directory's chain is walked once
// and only read on from where that walk stopped; its names are found without a walk.
// The steps and their failures are those of WalkChain and StartWalk.
DirectoryChain* Ffs2Volume::KeptChain(EntryPointer directory) {
  if (DirectoryChain* kept = directories_->Find(directory)) return kept;
  DirectoryEntry head;
  EntryPlace place;
  if (!Note(blocks_->ReadDirectoryEntry(directory, &head, &place))) return nullptr;
  if (EntryType(head.status) != ENTRY_DIRECTORY) {
    status = StatusBadStructure;
    return nullptr;
  }
  return directories_->Start(directory, place, head);
}

bool Ffs2Volume::ExtendChain(DirectoryChain* chain) {
  const EntryPointer pointer = chain->Next();
  if (chain->Passed(pointer)) {
    status = StatusBadStructure;
    return false;
  }
  // A chain that gave up entries cannot tell whether the walk came back to one of them;
  // a chain longer than the card can hold did, and the walk from the start finds where.
  if (chain->Position() >= blocks_->MediaSize() / (DirectoryEntry::SIZE + AllocationEntry::SIZE)) {
    directories_->Drop(chain->Head());
    return false;
  }
  DirectoryEntry read;
  EntryPlace place;
  if (!Note(blocks_->ReadDirectoryEntry(pointer, &read, &place))) return false;
  if (EntryType(read.status) == ENTRY_INVALID) {
    status = StatusBadStructure;
    return false;
  }
  // A failed read may have ended remembering, and the chain with it.
  return blocks_->Remembering() && directories_->Append(chain, pointer, place, read);
}

bool Ffs2Volume::FindInKeptChain(EntryPointer directory, uint16_t type, const std::string& name,
                                 const std::string& extension, EntryPointer* found) {
  *found = NO_ENTRY;
  DirectoryChain* chain = KeptChain(directory);
  if (chain == nullptr) return KeepingChains();
  // Entries given up come first in the chain: a name they may hold is found by the walk.
  if (chain->MayHaveGivenUpName(name, extension)) return false;
  *found = chain->FindNamed(type, name, extension);
  while (*found == NO_ENTRY && !chain->Complete()) {
    // A chain given up on the way leaves the answer to the walk.
    if (!ExtendChain(chain)) return KeepingChains() && directories_->Find(directory) != nullptr;
    const ChainNode& node = chain->Nodes().back();
    const DirectoryEntry& entry = node.entry;
    if (IsActive(entry.status) && !IsReplaced(entry.status) && EntryType(entry.status) == type &&
        NameMatches(entry.name, entry.extension, name, extension))
      *found = node.pointer;
  }
  return true;
}

uint16_t Ffs2Volume::LinkNewEntry(EntryPointer directory, EntryPointer newEntry) {
  if (KeepingChains()) {
    // Anything but a chain that ends in its last entry is left to the walk from the start,
    // with the status it would find.
    const uint32_t before = status;
    DirectoryChain* chain = KeptChain(directory);
    while (chain != nullptr && !chain->Complete())
      if (!ExtendChain(chain)) chain = nullptr;
    if (chain != nullptr && chain->EndsInLastEntry()) {
      const EntryPointer last = chain->Nodes().back().pointer;
      DirectoryEntry entry;
      if (!ReadDirectoryEntry(last, &entry)) return 0;
      LinkSibling(&entry, newEntry);
      return WriteDirectoryEntry(last, entry);
    }
    status = before;
  }
  return LinkIntoDirectory(directory, newEntry);
}

// Looking up a file by its path.
EntryPointer Ffs2Volume::FindFile(const DirectoryPath& from, const char* pathText) {
  status = StatusOk;
  DirectoryPath where = from;
  const std::string path(pathText);
  std::string fileName = path;
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) {
    // The backslash stays with the directory part: "\NAME" is looked up in the root.
    const std::string directory = path.substr(0, slash + 1);
    fileName = path.substr(slash + 1);
    if (!ChangeDirectory(&where, directory.c_str())) {
      if (status == StatusOk) status = StatusNotFound;
      return NO_ENTRY;
    }
  }
  const size_t dot = fileName.rfind('.');
  const std::string name = fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  return FindInDirectory(where.Current(), ENTRY_FILE, name, extension);
}

// The step from one extent of a file to the next one in force.
EntryPointer Ffs2Volume::NextExtent(EntryPointer pointer, ChainGuard* guard, FileInfoEntry* info) {
  status = StatusOk;
  ChainGuard ownGuard;
  if (guard == nullptr) guard = &ownGuard;
  ChainRule rule;
  rule.onlyType = ENTRY_FILE_INFO;
  FileInfoEntry read;
  switch (FollowChain(
      rule, *guard, &pointer, &read,
      [this](EntryPointer at, FileInfoEntry* e) { return ReadFileInfoEntry(at, e) != 0; },
      [](const FileInfoEntry&) { return true; })) {
    case ChainEnd::Taken: *info = read; return pointer;
    case ChainEnd::End: status = StatusEndOfChain; return NO_ENTRY;
    case ChainEnd::Broken: status = StatusBadStructure; return NO_ENTRY;
    case ChainEnd::ReadFailed: return NO_ENTRY;
  }
  return NO_ENTRY;
}

// Date, time and attributes of a file: every entry that gets a successor gives up its
// "current" bit, so the newest entry of the chain that still has it holds them.
uint16_t Ffs2Volume::GetDateTimeAttributes(EntryPointer fileEntry, uint16_t* date, uint16_t* time,
                                           uint8_t* attributes) {
  status = StatusOk;
  ChainGuard guard;
  EntryPointer pointer = fileEntry;
  // A file entry and a file information entry agree in their first 19 bytes: status,
  // the pointers at offsets 2, 6 and 10, attributes, time and date.
  FileInfoEntry read;
  switch (FollowChain(
      ChainRule{}, guard, &pointer, &read,
      [this](EntryPointer at, FileInfoEntry* e) { return ReadFileInfoEntry(at, e) != 0; },
      [](const FileInfoEntry& e) { return HasCurrentDateTime(e.status); })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End: status = StatusEndOfChain; return 0;
    case ChainEnd::Broken: status = StatusBadStructure; return 0;
    case ChainEnd::ReadFailed: return 0;
  }
  *date = read.date;
  *time = read.time;
  *attributes = read.attributes;
  return 1;
}

}  // namespace ffs2
