// Walks and lookups: directory chains, files by path, the extents of a file, and the
// date, time and attributes of a file.
#include "allocationentry.h"
#include "bitclearing.h"
#include "blockmap.h"
#include "chainwalk.h"
#include "directoryindex.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

// Walking a directory's chain: replaced entries are read as their replacement, deleted
// entries are passed over, an invalid entry ends the walk.
Error Ffs2Volume::FirstEntry(EntryPointer directory, DirectoryCursor* cursor,
                             DirectoryEntry* entry) {
  return StartWalk(directory, cursor, entry);
}

Error Ffs2Volume::NextEntry(DirectoryCursor* cursor, DirectoryEntry* entry) {
  if (!cursor->AtEntry()) return Error::None;
  return WalkChain(cursor->sibling, cursor, entry);
}

// The directory entry is taken as stored; its contents start at its primary pointer.
Error Ffs2Volume::StartWalk(EntryPointer directory, DirectoryCursor* cursor,
                            DirectoryEntry* entry) {
  *cursor = DirectoryCursor();
  DirectoryEntry stored;
  if (const Error error = blocks_->ReadDirectoryEntry(directory, &stored); error != Error::None)
    return error;
  if (EntryType(stored.status) != ENTRY_DIRECTORY) return Error::BadStructure;
  return WalkChain(stored.primary, cursor, entry);
}

Error Ffs2Volume::WalkChain(EntryPointer pointer, DirectoryCursor* cursor, DirectoryEntry* entry) {
  cursor->pointer = NO_ENTRY;
  DirectoryEntry read;
  Error readError = Error::None;
  switch (FollowChain(
      ChainRule{}, cursor->guard, &pointer, &read,
      [&](EntryPointer at, DirectoryEntry* e) {
        readError = blocks_->ReadDirectoryEntry(at, e);
        return readError == Error::None;
      },
      [](const DirectoryEntry&) { return true; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::Broken: return Error::BadStructure;
    case ChainEnd::End: return Error::None;
    case ChainEnd::ReadFailed: return readError;
  }
  cursor->pointer = pointer;
  cursor->sibling = read.sibling;
  *entry = read;
  return Error::None;
}

Error Ffs2Volume::FindInDirectory(EntryPointer directory, uint16_t type, const std::string& name,
                                  const std::string& extension, EntryPointer* found) {
  *found = NO_ENTRY;
  Error error = Error::None;
  if (KeepingChains() && FindInKeptChain(directory, type, name, extension, found, &error)) {
    if (*found != NO_ENTRY) return Error::None;
    return error != Error::None ? error : Error::NotFound;
  }
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (error = StartWalk(directory, &cursor, &entry); error == Error::None && cursor.AtEntry();
       error = WalkChain(cursor.sibling, &cursor, &entry)) {
    if (EntryType(entry.status) == type &&
        NameMatches(entry.name, entry.extension, name, extension)) {
      *found = cursor.pointer;
      return Error::None;
    }
  }
  return error != Error::None ? error : Error::NotFound;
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
  blocks_->WritesTaken(chainsReader_, chainsRead_);
  return blocks_->Remembering() && directories_->Keeping();
}

// Kept chains: while the volume remembers structures, a directory's chain is walked once
// and only read on from where that walk stopped; its names are found without a walk.
// The steps and their failures are those of WalkChain and StartWalk.
DirectoryChain* Ffs2Volume::KeptChain(EntryPointer directory, Error* error) {
  *error = Error::None;
  if (DirectoryChain* kept = directories_->Find(directory)) return kept;
  DirectoryEntry head;
  EntryPlace place;
  *error = blocks_->ReadDirectoryEntry(directory, &head, &place);
  if (*error != Error::None) return nullptr;
  if (EntryType(head.status) != ENTRY_DIRECTORY) {
    *error = Error::BadStructure;
    return nullptr;
  }
  return directories_->Start(directory, place, head);
}

bool Ffs2Volume::ExtendChain(DirectoryChain* chain, Error* error) {
  *error = Error::None;
  const EntryPointer next = chain->Next();
  // The chain's own record of the pointers passed catches a walk that comes back.
  if (chain->Passed(next)) {
    *error = Error::BadStructure;
    return false;
  }
  // A chain that gave up entries cannot tell whether the walk came back to one of them;
  // a chain longer than the card can hold did, and the walk from the start finds where.
  if (chain->Position() >= blocks_->MediaSize() / (DirectoryEntry::SIZE + AllocationEntry::SIZE)) {
    directories_->Drop(chain->Head());
    return false;
  }
  // One step of the chain walk: every entry is kept, deleted and replaced ones too, for
  // the lookups to pass over as the walk would.
  ChainRule rule;
  rule.offersDeleted = true;
  rule.offersReplaced = true;
  ChainGuard step;
  EntryPointer pointer = next;
  DirectoryEntry read;
  EntryPlace place;
  switch (FollowChain(
      rule, step, &pointer, &read,
      [&](EntryPointer at, DirectoryEntry* e) {
        *error = blocks_->ReadDirectoryEntry(at, e, &place);
        return *error == Error::None;
      },
      [](const DirectoryEntry&) { return true; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End: return false;
    case ChainEnd::Broken: *error = Error::BadStructure; return false;
    case ChainEnd::ReadFailed: return false;
  }
  // A failed read may have ended remembering, and the chain with it.
  return blocks_->Remembering() && directories_->Append(chain, pointer, place, read);
}

bool Ffs2Volume::FindInKeptChain(EntryPointer directory, uint16_t type, const std::string& name,
                                 const std::string& extension, EntryPointer* found, Error* error) {
  *found = NO_ENTRY;
  DirectoryChain* chain = KeptChain(directory, error);
  if (chain == nullptr) return KeepingChains();
  // Entries given up come first in the chain: a name they may hold is found by the walk.
  if (chain->MayHaveGivenUpName(name, extension)) return false;
  *found = chain->FindNamed(type, name, extension);
  while (*found == NO_ENTRY && !chain->Complete()) {
    // A chain given up on the way leaves the answer to the walk.
    if (!ExtendChain(chain, error))
      return KeepingChains() && directories_->Find(directory) != nullptr;
    const ChainNode& node = chain->Nodes().back();
    const DirectoryEntry& entry = node.entry;
    if (IsActive(entry.status) && !IsReplaced(entry.status) && EntryType(entry.status) == type &&
        NameMatches(entry.name, entry.extension, name, extension))
      *found = node.pointer;
  }
  return true;
}

Error Ffs2Volume::LinkNewEntry(EntryPointer directory, EntryPointer newEntry) {
  if (KeepingChains()) {
    // Anything but a chain that ends in its last entry is left to the walk from the start,
    // with the error it meets.
    Error ignored = Error::None;
    DirectoryChain* chain = KeptChain(directory, &ignored);
    while (chain != nullptr && !chain->Complete())
      if (!ExtendChain(chain, &ignored)) chain = nullptr;
    if (chain != nullptr && chain->EndsInLastEntry()) {
      const EntryPointer last = chain->Nodes().back().pointer;
      DirectoryEntry entry;
      if (const Error error = blocks_->ReadDirectoryEntry(last, &entry); error != Error::None)
        return error;
      LinkSibling(&entry, newEntry);
      const Error error = blocks_->WriteDirectoryEntry(last, entry);
      // The chain goes on to the new entry: it is read when a lookup gets there.
      if (error == Error::None) directories_->Linked(chain, entry);
      return error;
    }
  }
  return LinkIntoDirectory(directory, newEntry);
}

// Looking up a file by its path.
Error Ffs2Volume::FindFile(const DirectoryPath& from, const char* pathText, EntryPointer* found) {
  *found = NO_ENTRY;
  DirectoryPath where = from;
  const std::string path(pathText);
  std::string fileName = path;
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) {
    // The backslash stays with the directory part: "\NAME" is looked up in the root.
    const std::string directory = path.substr(0, slash + 1);
    fileName = path.substr(slash + 1);
    if (const Error error = ChangeDirectory(&where, directory.c_str()); error != Error::None)
      return error;
  }
  const size_t dot = fileName.rfind('.');
  const std::string name = fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  return FindInDirectory(where.Current(), ENTRY_FILE, name, extension, found);
}

// The step from one extent of a file to the next one in force.
Error Ffs2Volume::NextExtent(EntryPointer* pointer, ChainGuard* guard, FileInfoEntry* info) {
  ChainGuard ownGuard;
  if (guard == nullptr) guard = &ownGuard;
  ChainRule rule;
  rule.onlyType = ENTRY_FILE_INFO;
  EntryPointer at = *pointer;
  *pointer = NO_ENTRY;
  FileInfoEntry read;
  Error readError = Error::None;
  switch (FollowChain(
      rule, *guard, &at, &read,
      [&](EntryPointer where, FileInfoEntry* e) {
        readError = blocks_->ReadFileInfoEntry(where, e);
        return readError == Error::None;
      },
      [](const FileInfoEntry&) { return true; })) {
    case ChainEnd::Taken:
      *info = read;
      *pointer = at;
      return Error::None;
    case ChainEnd::End: return Error::None;
    case ChainEnd::Broken: return Error::BadStructure;
    case ChainEnd::ReadFailed: return readError;
  }
  return Error::BadStructure;
}

// Date, time and attributes of a file: every entry that gets a successor gives up its
// "current" bit, so the newest entry of the chain that still has it holds them.
Error Ffs2Volume::GetDateTimeAttributes(EntryPointer fileEntry, uint16_t* date, uint16_t* time,
                                        uint8_t* attributes) {
  ChainGuard guard;
  EntryPointer pointer = fileEntry;
  // A file entry and a file information entry agree in their first 19 bytes: status,
  // the pointers at offsets 2, 6 and 10, attributes, time and date.
  FileInfoEntry read;
  Error readError = Error::None;
  switch (FollowChain(
      ChainRule{}, guard, &pointer, &read,
      [&](EntryPointer at, FileInfoEntry* e) {
        readError = blocks_->ReadFileInfoEntry(at, e);
        return readError == Error::None;
      },
      [](const FileInfoEntry& e) { return HasCurrentDateTime(e.status); })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End: return Error::NotFound;
    case ChainEnd::Broken: return Error::BadStructure;
    case ChainEnd::ReadFailed: return readError;
  }
  *date = read.date;
  *time = read.time;
  *attributes = read.attributes;
  return Error::None;
}

}  // namespace ffs2
