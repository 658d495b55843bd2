// A directory entry: one directory or file, linked to the next entry of its directory.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

constexpr uint32_t NAME_BYTES = 8;
constexpr uint32_t EXTENSION_BYTES = 3;

struct DirectoryEntry {
  static constexpr uint32_t SIZE = 33;

  uint16_t status = 0xFFFF;           // see entrystatus.h
  EntryPointer sibling = NO_ENTRY;    // next entry of the same directory
  EntryPointer primary = NO_ENTRY;    // directory: first entry; file: first extent info
  EntryPointer secondary = NO_ENTRY;  // the entry that replaces this one
  uint8_t attributes = 0xFF;          // MS-DOS attribute bits
  uint16_t time = 0xFFFF;             // MS-DOS packed time
  uint16_t date = 0xFFFF;             // MS-DOS packed date
  uint16_t reserved = 0xFFFF;         // written 0
  uint8_t nameLength = 0xFF;          // written 11
  uint8_t name[NAME_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // space-filled
  uint8_t extension[EXTENSION_BYTES] = {0xFF, 0xFF, 0xFF};                      // space-filled

  void Encode(uint8_t* bytes) const;
  static DirectoryEntry Decode(const uint8_t* bytes);
};

constexpr uint8_t ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint8_t ATTRIBUTE_HIDDEN = 0x02;
constexpr uint8_t ATTRIBUTE_SYSTEM = 0x04;
constexpr uint8_t ATTRIBUTE_VOLUME_LABEL = 0x08;
constexpr uint8_t ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint8_t ATTRIBUTE_ARCHIVE = 0x20;

constexpr uint8_t NAME_LENGTH_WRITTEN = 11;

}  // namespace ffs2
