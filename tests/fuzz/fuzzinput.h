// The input of the FFS2 fuzz target: one byte of settings, then the card image.
//   bits 0-2: erase-block size 64 << n (64 to 8192 bytes)
//   bit 3:    also make directories and write files on the card
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ffs2fuzz {

constexpr size_t MAX_IMAGE = 256 * 1024;

struct FuzzInput {
  uint32_t blockSize = 0;
  bool writes = false;
  std::vector<uint8_t> image;
};

inline FuzzInput DecodeInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.blockSize = 64u << (data[0] & 0x07);
  input.writes = (data[0] & 0x08) != 0;
  const size_t length = size - 1 < MAX_IMAGE ? size - 1 : MAX_IMAGE;
  input.image.assign(data + 1, data + 1 + length);
  return input;
}

// The settings byte for a block size (a power of two from 64 to 8192); 0 when none fits.
inline bool SettingsFor(uint32_t blockSize, bool writes, uint8_t* settings) {
  for (uint8_t n = 0; n < 8; ++n) {
    if ((64u << n) == blockSize) {
      *settings = static_cast<uint8_t>(n | (writes ? 0x08 : 0));
      return true;
    }
  }
  return false;
}

}  // namespace ffs2fuzz
