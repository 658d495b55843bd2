#include "cardmemory.h"

#include <algorithm>
#include <cstring>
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

// Programs `length` bytes the FLASH way: each bit of `wanted` can only clear the bit
// stored. Whether a stored bit changed: a write that clears nothing need not reach the
// file. Sixteen bytes at a time as one vector (the compiler's vector extension, which
// both of our compilers have): a raw transfer passes every byte of the card through here.
bool AndInto(uint8_t* stored, const uint8_t* wanted, uint32_t length) {
  using Lanes = uint64_t __attribute__((vector_size(16)));
  Lanes cleared = {0, 0};
  uint32_t i = 0;
  for (; i + sizeof(Lanes) <= length; i += sizeof(Lanes)) {
    Lanes word, mask;
    std::memcpy(&word, stored + i, sizeof word);
    std::memcpy(&mask, wanted + i, sizeof mask);
    cleared |= word & ~mask;
    word &= mask;
    std::memcpy(stored + i, &word, sizeof word);
  }
  uint64_t any = cleared[0] | cleared[1];
  for (; i < length; ++i) {
    any |= stored[i] & static_cast<uint8_t>(~wanted[i]);
    stored[i] &= wanted[i];
  }
  return any != 0;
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
  // Chunk by chunk: a verify failure leaves the chunks after the failing one unwritten.
  for (uint32_t done = 0; done < length;) {
    uint32_t part = std::min(length - done, kChunk);
    const uint8_t* chunk = data + done;
    bool same = true;
    bool ok = image.Change(offset + done, part, [&](uint8_t* stored, uint32_t at, uint32_t piece) {
      const uint8_t* wanted = chunk + at;
      bool changed = AndInto(stored, wanted, piece);
      same = same && (!verify || std::memcmp(stored, wanted, piece) == 0);
      return changed;
    });
    if (!ok) return false;
    if (verify && !same) return false;
    done += part;
  }
  return true;
}

bool EraseCardBlock(Bay& bay, uint16_t socket, uint32_t block) {
  static const std::vector<uint8_t> erased(kChunk, 0xFF);
  uint32_t blockSize = bay.Socket(socket).eraseBlock;
  uint64_t start = uint64_t{block} * blockSize;
  if (blockSize == 0 || start + blockSize > bay.Socket(socket).size) return false;
  // Whole blocks, never read first.
  ImageFile& image = bay.Runtime(socket).image;
  for (uint32_t done = 0; done < blockSize;) {
    uint32_t part = std::min(blockSize - done, kChunk);
    if (!image.WriteAt(static_cast<uint32_t>(start) + done, erased.data(), part)) return false;
    done += part;
  }
  return true;
}

}  // namespace cardbay
