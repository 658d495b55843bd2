#include "cardmemory.h"

#include <algorithm>
#include <vector>

namespace cardbay {
namespace {

constexpr uint32_t kChunk = 64 * 1024;

// Whether a transfer touches an offset at or beyond `limit`.
bool Touches(const std::optional<uint32_t>& limit, uint32_t offset, uint32_t length) {
  return limit && length > 0 && uint64_t{offset} + length > *limit;
}

bool TransferAllowed(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length,
                     const void* buffer) {
  return bay.CardPresent(socket) && (buffer || length == 0) &&
         RangeOnCard(bay.Socket(socket).size, offset, length);
}

// Counts a successful transfer; the card is pulled once removed_after of them are done.
void CountTransfer(Bay& bay, uint16_t socket) {
  ++bay.Runtime(socket).transfers;
}

}  // namespace

bool RangeOnCard(uint32_t size, uint32_t offset, uint32_t length) {
  return uint64_t{offset} + length <= size;
}

bool ReadCardMemory(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length, uint8_t* buffer) {
  if (!TransferAllowed(bay, socket, offset, length, buffer)) return false;
  if (Touches(bay.Socket(socket).readFailsAt, offset, length)) return false;
  if (length > 0 && !bay.Runtime(socket).image.ReadAt(offset, buffer, length)) return false;
  CountTransfer(bay, socket);
  return true;
}

bool WriteCardMemory(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length,
                     const uint8_t* buffer) {
  if (!TransferAllowed(bay, socket, offset, length, buffer)) return false;
  const SocketConfig& card = bay.Socket(socket);
  if (card.writeProtect || Touches(card.writeFailsAt, offset, length)) return false;
  bool verify = card.card == CardKind::Flash && bay.State().privateFlags[FLAG_WRITE_VERIFY];
  if (!ProgramCard(bay, socket, offset, length, buffer, verify)) return false;
  CountTransfer(bay, socket);
  return true;
}

bool ProgramCard(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length, const uint8_t* data,
                 bool verify) {
  if (!RangeOnCard(bay.Socket(socket).size, offset, length)) return false;
  ImageFile& image = bay.Runtime(socket).image;
  if (bay.Socket(socket).card != CardKind::Flash) {
    return length == 0 || image.WriteAt(offset, data, length);
  }
  std::vector<uint8_t> stored(std::min(length, kChunk));
  for (uint32_t done = 0; done < length;) {
    uint32_t part = std::min(length - done, kChunk);
    if (!image.ReadAt(offset + done, stored.data(), part)) return false;
    bool same = true;
    for (uint32_t i = 0; i < part; ++i) {
      stored[i] &= data[done + i];
      same = same && stored[i] == data[done + i];
    }
    if (!image.WriteAt(offset + done, stored.data(), part)) return false;
    if (verify && !same) return false;
    done += part;
  }
  return true;
}

bool EraseCardBlock(Bay& bay, uint16_t socket, uint32_t block) {
  uint32_t blockSize = bay.Socket(socket).eraseBlock;
  uint64_t start = uint64_t{block} * blockSize;
  if (blockSize == 0 || start + blockSize > bay.Socket(socket).size) return false;
  std::vector<uint8_t> erased(std::min(blockSize, kChunk), 0xFF);
  ImageFile& image = bay.Runtime(socket).image;
  for (uint32_t done = 0; done < blockSize;) {
    uint32_t part = std::min(blockSize - done, kChunk);
    if (!image.WriteAt(static_cast<uint32_t>(start) + done, erased.data(), part)) return false;
    done += part;
  }
  return true;
}

}  // namespace cardbay
