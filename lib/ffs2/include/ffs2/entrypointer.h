// EntryPointer: how structures on an FFS2 card name each other, by logical block and
// allocation entry, never by card offset.
#pragma once

#include <cstdint>

namespace ffs2 {

// High 16 bits: logical block number; low 16 bits: index of the allocation entry in that
// block's table.
typedef uint32_t EntryPointer;

// An erased pointer field reads as none.
constexpr EntryPointer NO_ENTRY = 0xFFFFFFFF;

constexpr EntryPointer MakeEntryPointer(uint16_t logicalBlock, uint16_t entryIndex) {
  return (static_cast<uint32_t>(logicalBlock) << 16) | entryIndex;
}

constexpr uint16_t PointerBlock(EntryPointer pointer) {
  return static_cast<uint16_t>(pointer >> 16);
}

constexpr uint16_t PointerIndex(EntryPointer pointer) {
  return static_cast<uint16_t>(pointer & 0xFFFF);
}

}  // namespace ffs2
