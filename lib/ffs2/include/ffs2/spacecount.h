// The walk of /CH: every entry on the directory and file chains, from the root entry down,
// adding up the bytes that data and structures occupy.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

struct SpaceCounters {
  uint32_t fileBytes = 0;         // extent lengths of files in force
  uint32_t fileControlBytes = 0;  // file entries and file information entries in force
  uint32_t directoryBytes = 0;    // directory entries in force, the root included
  uint32_t allocationBytes = 0;   // allocation entries of everything visited
};

// From the entry at `pointer` (none: the root) along its chain, into every directory and
// file in force. ReadFailed when the chain's last step was a failed read; else
// BadStructure when a structure error ended a chain on the way (the counts stand). An
// entry met a second time, or directories nested deeper than the path limit, end the
// walk like an invalid entry does; so does a failed read after a structure error.
Error CountTree(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters);
// The chain of file information entries from `pointer`.
Error CountFileChain(Ffs2Volume& volume, EntryPointer pointer, SpaceCounters* counters);

}  // namespace ffs2
