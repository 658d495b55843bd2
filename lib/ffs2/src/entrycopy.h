// A copy of an entry and of everything it leads to (a file's extent entries, a
// directory's whole subtree), written where nothing reaches it yet. A rename that leaves
// the source in force until the copy is linked needs it: the check walk counts every entry
// once and takes an entry reached twice for a loop, so the two names must not share
// entries. File data is shared: no walk visits it as an entry.
#pragma once

#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "newchain.h"

namespace ffs2 {

class Ffs2Volume;

// Copies `entry` (in force, the newest version at `pointer`) under the name fields of
// `named`, followed in its new chain by `sibling`. *copy is the new entry's pointer.
Error CopyEntryTree(Ffs2Volume& volume, EntryPointer pointer, const DirectoryEntry& entry,
                    const DirectoryEntry& named, EntryPointer sibling, EntryPointer* copy);

}  // namespace ffs2
