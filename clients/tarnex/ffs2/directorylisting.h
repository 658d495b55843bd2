// The /DD command: one line per directory and file of one directory of an FFS2 card, then
// the two count lines. Nothing is printed in silent mode.
#pragma once

#include <cstdint>

#include "ffs2/directoryentry.h"
#include "ffs2/ffs2volume.h"
#include "frontend/settings.h"

// Lists the root, or the directory `path` names (relative to the root; a path that cannot
// be walked ends the run with message 59).
void ListFfs2Directory(CardTarget target, const char* path);
// The lines of the volume's current directory and the two count lines.
void ListCurrentDirectory(Ffs2Volume& volume);
void PrintEntryLine(Ffs2Volume& volume, EntryPointer pointer, const DirectoryEntry& entry);
