// Two in-memory volumes that log their writes: one that reads the card again for every
// step, and one that keeps what it read (the card pages, and the trailers, room and places
// of its blocks) as a command holding its card does. On the same card they must write
// the same bytes and find the same.
#pragma once

#include <cstdint>
#include <vector>

#include "ffs2/mediacache.h"
#include "ffs2/memoryvolume.h"

namespace ffs2test {

struct Write {
  uint32_t offset;
  std::vector<uint8_t> bytes;
  uint16_t result;
  bool operator==(const Write& other) const {
    return offset == other.offset && bytes == other.bytes && result == other.result;
  }
};

// The plain volume, with its writes logged.
class LoggedVolume : public MemoryVolume {
 public:
  using MemoryVolume::MemoryVolume;
  uint16_t WriteMedia(uint32_t offset, uint32_t length, const void* buffer) override {
    const uint16_t result = MemoryVolume::WriteMedia(offset, length, buffer);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    writes.push_back({offset, std::vector<uint8_t>(bytes, bytes + length), result});
    return result;
  }
  std::vector<Write> writes;
};

// The same, reading through the page cache and remembering block structures, with a small
// page limit so that pages are also dropped and read again.
class RememberingVolume : public LoggedVolume {
 public:
  explicit RememberingVolume(std::vector<uint8_t> image)
      : LoggedVolume(std::move(image)),
        cache_(static_cast<uint32_t>(Image().size()),
               [this](uint32_t offset, uint32_t length, void* buffer) {
                 ++cardReads;
                 return MemoryVolume::ReadMedia(offset, length, buffer);
               },
               8) {
    RememberStructures();
  }
  uint16_t ReadMedia(uint32_t offset, uint32_t length, void* buffer) override {
    return cache_.Read(offset, length, buffer);
  }
  uint16_t WriteMedia(uint32_t offset, uint32_t length, const void* buffer) override {
    const uint16_t result = LoggedVolume::WriteMedia(offset, length, buffer);
    cache_.Written(offset, length, buffer, result != 0);
    return result;
  }
  uint64_t cardReads = 0;

 private:
  MediaCache cache_;
};

}  // namespace ffs2test
