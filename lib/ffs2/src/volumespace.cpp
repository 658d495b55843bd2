// Linking new entries into their directory.
#include "bitclearing.h"
#include "blockmap.h"
#include "chainwalk.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

// Linking a new entry into a directory: it becomes the last of the chain.
Error Ffs2Volume::LinkIntoDirectory(EntryPointer directoryPointer, EntryPointer newEntry) {
  DirectoryEntry directory;
  if (const Error error = blocks_->ReadDirectoryEntry(directoryPointer, &directory);
      error != Error::None)
    return error;
  if (directory.primary == NO_ENTRY) {
    LinkFirstChild(&directory, newEntry);
    return blocks_->WriteDirectoryEntry(directoryPointer, directory);
  }
  // The last entry of the chain, deleted ones included, each taken as its newest version;
  // a replacement by nothing leaves no version to extend.
  ChainRule rule;
  rule.offersDeleted = true;
  rule.replacedByNothingIsBroken = true;
  ChainGuard guard;
  EntryPointer pointer = directory.primary;
  DirectoryEntry entry;
  Error readError = Error::None;
  switch (FollowChain(
      rule, guard, &pointer, &entry,
      [&](EntryPointer at, DirectoryEntry* e) {
        readError = blocks_->ReadDirectoryEntry(at, e);
        return readError == Error::None;
      },
      [](const DirectoryEntry& e) { return e.sibling == NO_ENTRY; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End:
    case ChainEnd::Broken: return Error::BadStructure;
    case ChainEnd::ReadFailed: return readError;
  }
  LinkSibling(&entry, newEntry);
  return blocks_->WriteDirectoryEntry(pointer, entry);
}

}  // namespace ffs2
