#include "ftllayout.h"

#include "host/littleendian.h"

namespace cardbay {

std::vector<uint8_t> EncodeFtlUnitHeader(const FtlUnitHeader& header) {
  std::vector<uint8_t> bytes(FTL_HEADER_SIZE, 0xFF);
  static const uint8_t kLinkTarget[5] = {0x13, 0x03, 'C', 'I', 'S'};
  static const uint8_t kDataOrganization[10] = {0x46, 0x39, 0x00, 'F', 'T',
                                                'L',  '1',  '0',  '0', 0x00};
  uint8_t* p = bytes.data();
  for (int i = 0; i < 5; ++i) p[i] = kLinkTarget[i];
  for (int i = 0; i < 10; ++i) p[5 + i] = kDataOrganization[i];
  p[15] = header.transferUnits;
  StoreLe32(p + 16, header.eraseCount);
  StoreLe16(p + 20, header.logicalUnit);
  p[22] = 9;  // log2 of the 512-byte block
  p[23] = header.unitShift;
  StoreLe16(p + 24, 0);  // first physical erase unit
  StoreLe16(p + 26, header.unitCount);
  StoreLe32(p + 28, header.formattedSize);
  StoreLe32(p + 32, 0xFFFFFFFF);  // no virtual map
  StoreLe16(p + 36, 0);           // virtual map pages
  p[38] = 0;                      // flags
  p[39] = 0;                      // code
  StoreLe32(p + 40, 0);           // serial number
  StoreLe32(p + 44, 0);           // no alternate header
  StoreLe32(p + 48, FTL_BAM_OFFSET);
  // 52 to 63 reserved, 64 and 65 the end tuple: both stay 0xFF.
  return bytes;
}

uint32_t FtlControlBlocks(uint32_t unitSize) {
  uint32_t mapSize = 4 * (unitSize / FTL_BLOCK_SIZE);
  return (FTL_BAM_OFFSET + mapSize + FTL_BLOCK_SIZE - 1) / FTL_BLOCK_SIZE;
}

std::vector<uint8_t> EncodeFtlControlEntries(uint32_t unitSize) {
  uint32_t blocks = FtlControlBlocks(unitSize);
  std::vector<uint8_t> entries(4 * blocks);
  for (uint32_t i = 0; i < blocks; ++i) StoreLe32(&entries[4 * i], FTL_BAM_CONTROL);
  return entries;
}

}  // namespace cardbay
