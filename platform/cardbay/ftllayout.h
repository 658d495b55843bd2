// The erase-unit header and block allocation map of an FTL partition, as laid out by the
// published Flash Translation Layer format.
#pragma once

#include <cstdint>
#include <vector>

namespace cardbay {

constexpr uint32_t FTL_BLOCK_SIZE = 512;
constexpr uint32_t FTL_HEADER_SIZE = 66;
constexpr uint32_t FTL_BAM_OFFSET = 68;  // the map follows the header, 4-byte aligned
constexpr uint16_t FTL_TRANSFER_UNIT = 0xFFFF;
constexpr uint32_t FTL_BAM_CONTROL =
    0x00000030;  // map entry of a block the unit's own header and map use

struct FtlUnitHeader {
  uint8_t transferUnits = 1;
  uint32_t eraseCount = 0;
  uint16_t logicalUnit = FTL_TRANSFER_UNIT;
  uint8_t unitShift = 0;  // log2 of the erase-unit size
  uint16_t unitCount = 0;
  uint32_t formattedSize = 0;
};

// The header bytes; fields the format leaves open stay 0xFF (unprogrammed flash).
std::vector<uint8_t> EncodeFtlUnitHeader(const FtlUnitHeader& header);
// Blocks of a unit that hold its header and map.
uint32_t FtlControlBlocks(uint32_t unitSize);
// The map entries of the control blocks, to be written at FTL_BAM_OFFSET of a data unit.
std::vector<uint8_t> EncodeFtlControlEntries(uint32_t unitSize);

}  // namespace cardbay
