// The changes made to stored structures. FLASH can only clear bits between erases, so
// each change fills a field that still reads as erased and clears the status bit that
// records it; the whole structure is then written again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "allocationentry.h"
#include "ffs2/directoryentry.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

// A further allocation entry now follows this one.
void ClearLastEntry(AllocationEntry* entry);
// A directory's first entry (clears primaryOpen).
void LinkFirstChild(DirectoryEntry* directory, EntryPointer child);
// The next entry of the same directory (clears siblingOpen).
void LinkSibling(DirectoryEntry* entry, EntryPointer sibling);
// A file's first extent: primaryOpen and current are cleared, the extent's entry carries
// the date and time from now on.
void LinkFirstExtent(DirectoryEntry* file, EntryPointer info);
// The extent that follows (clears primaryOpen and current likewise).
void LinkNextExtent(FileInfoEntry* info, EntryPointer nextInfo);

// Whether every byte reads as erased (0xFF).
bool AllErased(const uint8_t* bytes, size_t length);

// Whether writing `rewritten` over `stored` needs no bit to go from 0 to 1.
bool OnlyClearsBits(const uint8_t* stored, const uint8_t* rewritten, size_t length);

}  // namespace ffs2
