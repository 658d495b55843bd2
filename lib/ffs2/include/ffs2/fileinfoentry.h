// A file information entry: one extent (contiguous piece) of a file's data, linked to the
// file's next extent.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

struct FileInfoEntry {
  static constexpr uint32_t SIZE = 25;

  uint16_t status = 0xFFFF;           // see entrystatus.h
  EntryPointer extent = NO_ENTRY;     // the data bytes of this extent
  EntryPointer next = NO_ENTRY;       // the file's next file information entry
  EntryPointer secondary = NO_ENTRY;  // the entry that replaces this one
  uint8_t attributes = 0xFF;          // copied from the file
  uint16_t time = 0xFFFF;             // copied from the file
  uint16_t date = 0xFFFF;             // copied from the file
  uint16_t reserved = 0xFFFF;         // written 0
  uint16_t extentLength = 0xFFFF;     // data bytes in the extent
  uint16_t reserved2 = 0xFFFF;        // written 0

  void Encode(uint8_t* bytes) const;
  static FileInfoEntry Decode(const uint8_t* bytes);
};

}  // namespace ffs2
