// The /DD command: one line per directory and file of one directory of an FFS2 card, then
// the two count lines. Nothing is printed in silent mode.
#pragma once

#include <string>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"
#include "ffs2/ffs2.h"

struct DirectoryListingOptions {
  CardTarget target = TARGET_NONE;
  // The directory listed, from the root; empty: the root. A path that cannot be walked
  // ends the run with message 59.
  std::string cardPath;
};

void ListFfs2Directory(const DirectoryListingOptions& options, const RunContext& run);
// The lines of a directory of the volume and the two count lines.
void ListDirectory(ffs2::Ffs2Volume& volume, ffs2::EntryPointer directory, const RunContext& run);
