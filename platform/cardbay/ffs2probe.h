// Whether a FLASH card holds an FFS2 boot record, found the way the file system mounts.
#pragma once

#include <cstdint>
#include <functional>

namespace cardbay {

// Reads `length` bytes of card memory at `offset`; false when they cannot be read.
using CardReader = std::function<bool(uint32_t offset, uint32_t length, uint8_t* data)>;

// Looks at the trailer of each erase block for the block that holds the boot record, and
// tests the record its trailer points to. Stays inside the card whatever it holds.
bool HoldsFfs2BootRecord(const CardReader& read, uint32_t mediaSize, uint32_t blockSize);

}  // namespace cardbay
