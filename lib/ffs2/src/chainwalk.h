// A walk along one chain of entries (a directory's entries, a file's information entries):
// a replaced entry is read as its replacement, a deleted one is passed over, and an entry
// of a type the chain cannot hold or a pointer met twice ends the walk as a broken
// structure. Every walk of the library goes through here; only what it stops at differs.
#pragma once

#include <cstdint>

#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "ffs2/entrystatus.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

// How a walk ended.
enum class ChainEnd {
  Taken,       // at an entry the walk was looking for
  End,         // the chain ended before one
  Broken,      // a loop, or an entry the chain cannot hold
  ReadFailed,  // an entry could not be read
};

// What a chain may hold and how it treats its entries.
struct ChainRule {
  // ENTRY_INVALID: any type but the invalid one; else only entries of this type.
  uint16_t onlyType = ENTRY_INVALID;
  // Deleted entries are handed to the walk's test instead of being passed over.
  bool offersDeleted = false;
  // Replaced entries are handed to the walk's test before their replacement is followed.
  bool offersReplaced = false;
  // A replaced entry whose replacement pointer is empty is a broken chain, not its end.
  bool replacedByNothingIsBroken = false;
};

// The pointer that goes on along the chain from an entry in force or deleted: a directory's
// entries are linked by their sibling pointer, a file's information entries (and the file
// entry read as one) by the pointer at offset 6.
inline EntryPointer OnwardOf(const DirectoryEntry& entry) {
  return entry.sibling;
}
inline EntryPointer OnwardOf(const FileInfoEntry& entry) {
  return entry.next;
}

// Whether a walk under `rule` can pass over an entry of this status.
inline bool ChainHolds(const ChainRule& rule, uint16_t status) {
  const uint16_t type = EntryType(status);
  return rule.onlyType == ENTRY_INVALID ? type != ENTRY_INVALID : type == rule.onlyType;
}

// Walks from `*at`, reading each entry with `read(pointer, &entry)` (false: the read
// failed), until `take(entry)` accepts one that is in force (or replaced or deleted, where
// the rule offers those). Every pointer passed goes through `guard`, which the caller may keep
// to walk on later. On return `*at` is the entry taken, or the pointer where the walk
// stopped (NO_ENTRY at the end); `*entry` is the last entry read.
// `onward(entry)` gives the pointer that goes on from an entry that is not replaced.
template <typename Entry, typename Read, typename Take, typename Onward>
ChainEnd FollowChain(const ChainRule& rule, ChainGuard& guard, EntryPointer* at, Entry* entry,
                     Read&& read, Take&& take, Onward&& onward) {
  EntryPointer pointer = *at;
  while (pointer != NO_ENTRY) {
    *at = pointer;
    if (!guard.Visit(pointer)) return ChainEnd::Broken;
    if (!read(pointer, entry)) return ChainEnd::ReadFailed;
    if (!ChainHolds(rule, entry->status)) return ChainEnd::Broken;
    const bool replaced = IsReplaced(entry->status);
    if ((!replaced || rule.offersReplaced) && (rule.offersDeleted || IsActive(entry->status)) &&
        take(*entry))
      return ChainEnd::Taken;
    if (replaced) {
      pointer = entry->secondary;
      if (pointer == NO_ENTRY && rule.replacedByNothingIsBroken) return ChainEnd::Broken;
      continue;
    }
    pointer = onward(*entry);
  }
  *at = NO_ENTRY;
  return ChainEnd::End;
}

// The same along the chain's own onward pointer.
template <typename Entry, typename Read, typename Take>
ChainEnd FollowChain(const ChainRule& rule, ChainGuard& guard, EntryPointer* at, Entry* entry,
                     Read&& read, Take&& take) {
  return FollowChain(rule, guard, at, entry, read, take,
                     [](const Entry& e) { return OnwardOf(e); });
}

}  // namespace ffs2
