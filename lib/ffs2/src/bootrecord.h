// The boot record: marks the card as FFS2 and names the root directory.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

struct BootRecord {
  static constexpr uint32_t SIZE = 26;  // the label bytes, if any, follow

  uint16_t signature = 0xF1A5;
  uint32_t reserved1 = 0;
  uint16_t versionA = 0x0200;
  uint16_t versionB = 0x0200;
  uint16_t blockCount = 0;       // erase blocks on the media
  uint16_t spareBlockCount = 0;  // spare blocks
  uint32_t blockSize = 0;        // erase-block size in bytes
  EntryPointer rootDirectory = NO_ENTRY;
  uint16_t reserved2 = 0xFFFF;
  uint16_t labelLength = 0;  // label bytes after the record

  void Encode(uint8_t* bytes) const;
  static BootRecord Decode(const uint8_t* bytes);

  // Signature and both versions; the other fields are not compared with the media.
  bool IsAccepted() const;
};

constexpr uint16_t BOOT_SIGNATURE = 0xF1A5;
constexpr uint16_t BOOT_VERSION = 0x0200;

}  // namespace ffs2
