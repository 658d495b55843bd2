// The structures an FFS2 format writes onto an erased card, straight through the
// driver-interface library: block trailers, the boot record and the root directory.
// Each returns the result of its last write (non-zero = done) and stops at the first
// write that fails.
#pragma once

#include <cstdint>

// Physical block 0 becomes logical 0, blocks 1 to spareCount the spares, the rest the
// following logical numbers.
uint16_t WriteBlockTrailers(uint8_t drive, uint16_t spareCount, uint32_t blockSize,
                            uint32_t blockCount);
// Entry `index` of physical block `block`, with allocStatus = statusBase | 0x0F.
uint16_t WriteFormatAllocationEntry(uint8_t drive, uint32_t block, uint16_t index,
                                    uint32_t blockSize, uint8_t statusBase, uint16_t length,
                                    uint32_t offset);
// At *offset in block 0, which moves past the record; then its allocation entry (0) and
// block 0's trailer again, now naming the record.
uint16_t WriteBootRecord(uint8_t drive, uint16_t spareCount, uint32_t blockSize,
                         uint32_t blockCount, uint32_t* offset);
// The root directory entry at *offset in block 0 and its allocation entry (1).
uint16_t WriteRootDirectory(uint8_t drive, uint32_t blockSize, uint32_t* offset);
