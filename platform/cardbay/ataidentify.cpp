#include <cstdio>
#include <string>

#include "host/littleendian.h"
#include "identifydata.h"

namespace cardbay {
namespace {

void PutWord(IdentifyData& data, uint32_t word, uint16_t value) {
  StoreLe16(&data[2 * word], value);
}

// ATA strings hold two characters per word, the first in the high byte; blanks fill.
void PutString(IdentifyData& data, uint32_t firstWord, uint32_t words, const std::string& text) {
  for (uint32_t i = 0; i < 2 * words; ++i) {
    char c = i < text.size() ? text[i] : ' ';
    uint32_t byte = 2 * (firstWord + i / 2) + (i % 2 == 0 ? 1 : 0);
    data[byte] = static_cast<uint8_t>(c);
  }
}

std::string SizeText(uint32_t size) {
  constexpr uint32_t kMiB = 1024 * 1024;
  if (size >= kMiB && size % kMiB == 0) return std::to_string(size / kMiB) + "MB";
  return std::to_string(size / 1024) + "KB";
}

}  // namespace

IdentifyData AtaIdentifyData(uint32_t size, const Geometry& geometry, uint16_t socket) {
  IdentifyData data{};
  uint32_t total = size / 512;
  uint32_t current = static_cast<uint32_t>(geometry.cylinders) * geometry.heads * geometry.sectors;
  char serial[24];
  std::snprintf(serial, sizeof serial, "CB%04X-%08X", static_cast<unsigned>(socket),
                static_cast<unsigned>(size));

  PutWord(data, 0, 0x008A);  // removable, not MFM encoded, hard sectored; not magnetic
  PutWord(data, 1, geometry.cylinders);
  PutWord(data, 3, geometry.heads);
  PutWord(data, 6, geometry.sectors);
  PutWord(data, 7, static_cast<uint16_t>(total >> 16));  // sectors per card, high word first
  PutWord(data, 8, static_cast<uint16_t>(total));
  PutString(data, 10, 10, serial);
  PutWord(data, 20, 2);  // dual-ported buffer
  PutWord(data, 21, 2);  // of 2 sectors
  PutWord(data, 22, 4);  // ECC bytes on long transfers
  PutString(data, 23, 4, "BAY 1.00");
  PutString(data, 27, 20, "CARDBAY ATA CARD " + SizeText(size));
  PutWord(data, 47, 1);       // one sector per READ/WRITE MULTIPLE at most
  PutWord(data, 49, 0x0200);  // LBA supported
  PutWord(data, 51, 0x0200);  // PIO mode 2
  PutWord(data, 53, 0x0001);  // words 54 to 58 are valid
  PutWord(data, 54, geometry.cylinders);
  PutWord(data, 55, geometry.heads);
  PutWord(data, 56, geometry.sectors);
  PutWord(data, 57, static_cast<uint16_t>(current));
  PutWord(data, 58, static_cast<uint16_t>(current >> 16));
  PutWord(data, 59, 0x0101);  // multiple-sector setting valid: 1
  PutWord(data, 60, static_cast<uint16_t>(total));
  PutWord(data, 61, static_cast<uint16_t>(total >> 16));
  return data;
}

}  // namespace cardbay
