// Linking new entries into their directory.
#include "ffs2/ffs2volume.h"

#include "bitclearing.h"
#include "chainwalk.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

// Linking a new entry into a directory: it becomes the last of the chain.
uint16_t Ffs2Volume::LinkIntoDirectory(EntryPointer directoryPointer, EntryPointer newEntry) {
  DirectoryEntry directory;
  if (!ReadDirectoryEntry(directoryPointer, &directory)) return 0;
  if (directory.primary == NO_ENTRY) {
    LinkFirstChild(&directory, newEntry);
    return WriteDirectoryEntry(directoryPointer, directory);
  }
  // The last entry of the chain, deleted ones included, each taken as its newest version;
  // a replacement by nothing leaves no version to extend.
  ChainRule rule;
  rule.offersDeleted = true;
  rule.replacedByNothingIsBroken = true;
  ChainGuard guard;
  EntryPointer pointer = directory.primary;
  DirectoryEntry entry;
  switch (FollowChain(
      rule, guard, &pointer, &entry,
      [this](EntryPointer at, DirectoryEntry* e) { return ReadDirectoryEntry(at, e) != 0; },
      [](const DirectoryEntry& e) { return e.sibling == NO_ENTRY; })) {
    case ChainEnd::Taken: break;
    case ChainEnd::End:
    case ChainEnd::Broken: status = StatusBadStructure; return 0;
    case ChainEnd::ReadFailed: return 0;
  }
  LinkSibling(&entry, newEntry);
  return WriteDirectoryEntry(pointer, entry);
}

}  // namespace ffs2
