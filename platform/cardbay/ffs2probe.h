// Whether a FLASH card holds an FFS2 boot record, found the way the file system mounts.
#pragma once

#include <cstdint>
#include <functional>

namespace cardbay {

// Reads `length` bytes of card memory at `offset`; false when they cannot be read.
using CardReader = std::function<bool(uint32_t offset, uint32_t length, uint8_t* data)>;

// Told which reads follow: `count` reads of `length` bytes, the first at `offset`, one in
// every `stride` bytes, in that order.
using SpacedReads =
    std::function<void(uint32_t offset, uint32_t length, uint32_t stride, uint32_t count)>;

// Looks at the trailer of each erase block for the block that holds the boot record, and
// tests the record its trailer points to. Stays inside the card whatever it holds. When
// block 0 holds none, `expect` (when given) is told of the trailers of the other blocks
// before they are read.
bool HoldsFfs2BootRecord(const CardReader& read, uint32_t mediaSize, uint32_t blockSize,
                         const SpacedReads& expect = nullptr);

}  // namespace cardbay
