// The two changes that put an operation in force with one write: an entry replaced by a
// complete new one (its `secondary` pointer written, then its replaced bit cleared), and an
// entry deleted (its active bit cleared). Everything the replacement needs is on the card
// before; a cut before the last write leaves the old entry in force.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"
#include "ffs2/error.h"

namespace ffs2 {

class Ffs2Volume;

// `entry` (in force, the newest version) is replaced by the entry at `replacement`. When
// an earlier, interrupted switch left `entry`'s secondary pointer written, the switch goes
// through the entry that pointer names (never reachable, as `entry` was not switched), so
// that a cut never leaves an entry that cannot be replaced any more.
Error SwitchToReplacement(Ffs2Volume& volume, EntryPointer entry, EntryPointer replacement);

// Clears the active bit of `entry` (in force, the newest version).
Error DeleteEntry(Ffs2Volume& volume, EntryPointer entry);

}  // namespace ffs2
