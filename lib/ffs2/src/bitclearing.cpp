/*
 * Edits structures in memory so that storing them again clears bits only, provided the pointer
 * field filled in was still erased, and checks byte ranges for that property. The link functions
 * write nothing to the card; the caller stores the result. The two checks gather their answer over
 * the whole range, in words first and then in the bytes left over.
 */
#include "bitclearing.h"

#include <cstring>

#include "ffs2/entrystatus.h"

namespace ffs2 {

namespace {

constexpr uint16_t PASS_ON_TO_EXTENT =
    static_cast<uint16_t>(~(STATUS_PRIMARY_OPEN | STATUS_CURRENT));

}  // namespace

void ClearLastEntry(AllocationEntry* entry) {
  // The other bits stay as they are: 0xBF becomes 0x3F.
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

bool AllErased(const uint8_t* bytes, size_t length) {
  // Eight bytes a step: file data is checked before it is programmed.
  uint64_t all = ~uint64_t{0};
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t word = 0;
    // Copying lets the range start at any address, aligned or not.
    std::memcpy(&word, bytes + i, sizeof word);
    all &= word;
  }
  uint8_t tail = 0xFF;
  for (; i < length; ++i) tail &= bytes[i];
  // An empty range leaves both values at all ones and so counts as erased.
  return all == ~uint64_t{0} && tail == 0xFF;
}

// Eight bytes a step and no way out early: a write that would set bits is rare.
bool OnlyClearsBits(const uint8_t* stored, const uint8_t* rewritten, size_t length) {
  uint64_t setBits = 0;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t storedWord = 0;
    uint64_t rewrittenWord = 0;
    std::memcpy(&storedWord, stored + i, sizeof storedWord);
    std::memcpy(&rewrittenWord, rewritten + i, sizeof rewrittenWord);
    // Keeps the bits that are 1 in the new word but 0 in the stored one: 0x1F over 0x0F leaves
    // 0x10, which fails the check.
    setBits |= rewrittenWord & ~storedWord;
  }
  for (; i < length; ++i) setBits |= static_cast<uint8_t>(rewritten[i] & ~stored[i]);
  return setBits == 0;
}

}  // namespace ffs2
