// The structures an FFS2 format writes onto an erased card: block trailers, the boot record
// and the root directory. Each returns the result of its last write (non-zero = done) and
// stops at the first write that fails.
#pragma once

#include <cstdint>

#include "ffs2/ffs2media.h"

namespace ffs2 {

// Whether the card's geometry can hold the format: blocks large enough for block 0's
// trailer, boot record and root, and few enough for 16-bit block numbers.
bool Ffs2GeometryFits(uint32_t mediaSize, uint32_t blockSize);

// The whole empty volume, one spare block, in the whole blocks of the media.
uint16_t WriteEmptyVolume(Ffs2Media& media, uint32_t mediaSize, uint32_t blockSize);

// Physical block 0 becomes logical 0, blocks 1 to spareCount the spares, the rest the
// following logical numbers.
uint16_t WriteBlockTrailers(Ffs2Media& media, uint16_t spareCount, uint32_t blockSize,
                            uint32_t blockCount);
// Entry `index` of physical block `block`, with allocStatus = statusBase | 0x0F.
uint16_t WriteFormatAllocationEntry(Ffs2Media& media, uint32_t block, uint16_t index,
                                    uint32_t blockSize, uint8_t statusBase, uint16_t length,
                                    uint32_t offset);
// At *offset in block 0, which moves past the record; then its allocation entry (0) and
// block 0's trailer again, now naming the record.
uint16_t WriteBootRecord(Ffs2Media& media, uint16_t spareCount, uint32_t blockSize,
                         uint32_t blockCount, uint32_t* offset);
// The root directory entry at *offset in block 0 and its allocation entry (1).
uint16_t WriteRootDirectory(Ffs2Media& media, uint32_t blockSize, uint32_t* offset);

}  // namespace ffs2
