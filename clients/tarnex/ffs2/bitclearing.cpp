/*
 * Edits entries in memory before a caller encodes and writes them back. Each link function stores
 * a pointer and clears the status bit that marked that link as open; no status bit is ever set
 * here. OnlyClearsBits compares a stored image with its rewritten one.
 */
#include "ffs2/bitclearing.h"

#include "ffs2/entrystatus.h"

namespace {

constexpr uint16_t PASS_ON_TO_EXTENT =
    static_cast<uint16_t>(~(STATUS_PRIMARY_OPEN | STATUS_CURRENT));

}  // namespace

void ClearLastEntry(AllocationEntry* entry) {
  entry->allocStatus = static_cast<uint8_t>(entry->allocStatus & ~ALLOC_LAST_BIT);
}

void LinkFirstChild(DirectoryEntry* directory, EntryPointer child) {
  directory->primary = child;
  directory->status = static_cast<uint16_t>(directory->status & ~STATUS_PRIMARY_OPEN);
}

void LinkSibling(DirectoryEntry* entry, EntryPointer sibling) {
  entry->sibling = sibling;
  entry->status = static_cast<uint16_t>(entry->status & ~STATUS_SIBLING_OPEN);
}

void LinkFirstExtent(DirectoryEntry* file, EntryPointer info) {
  file->primary = info;
  file->status = static_cast<uint16_t>(file->status & PASS_ON_TO_EXTENT);
}

void LinkNextExtent(FileInfoEntry* info, EntryPointer nextInfo) {
  info->next = nextInfo;
  info->status = static_cast<uint16_t>(info->status & PASS_ON_TO_EXTENT);
}

// Stored 0xF0 rewritten as 0x30 passes, while 0x30 rewritten as 0x31 fails on its lowest bit. A
// zero length passes.
bool OnlyClearsBits(const uint8_t* stored, const uint8_t* rewritten, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if ((stored[i] & rewritten[i]) != rewritten[i]) return false;
  return true;
}
