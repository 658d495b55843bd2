// One open card file: where reading or writing stands in the file's chain of extents.
#pragma once

#include <cstdint>

#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

struct OpenFile {
  uint16_t handle = 0;                         // 1 to 0xFFFE while in the table
  uint32_t position = 0;                       // bytes read or written so far
  uint32_t extentStart = 0;                    // file position of the current extent
  EntryPointer fileEntryPointer = NO_ENTRY;    // the file's directory entry
  EntryPointer currentInfoPointer = NO_ENTRY;  // none before the first extent, after the last
  DirectoryEntry fileEntry;                    // copy of the file's directory entry
  FileInfoEntry currentInfo;                   // copy of the current extent's entry
  ChainGuard extentWalk;                       // reading: catches a chain that loops
};

}  // namespace ffs2
