// Two in-memory volumes that log their writes: one that reads the card again for every
// step, and one that keeps what it read (the card pages in its page cache, and the
// trailers, room and places of its blocks) as a command holding its card does. On the same card
// they must write the same bytes and find the same.
#pragma once

#include <cstdint>
#include <vector>

#include "ffs2/memorymedia.h"
#include "ffs2/memoryvolume.h"
#include "mediacache.h"

using namespace ffs2;

namespace ffs2test {

struct Write {
  uint32_t offset;
  std::vector<uint8_t> bytes;
  uint16_t result;
  bool operator==(const Write& other) const {
    return offset == other.offset && bytes == other.bytes && result == other.result;
  }
};

// The plain media, with its writes logged.
class LoggedMedia : public MemoryMedia {
 public:
  using MemoryMedia::MemoryMedia;
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override {
    const uint16_t result = MemoryMedia::Write(offset, length, buffer);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    writes.push_back({offset, std::vector<uint8_t>(bytes, bytes + length), result});
    return result;
  }
  std::vector<ffs2test::Write> writes;
};

// The same, counting the reads that reach it: under a volume that keeps pages, those the
// page cache could not answer.
class CachedMedia : public LoggedMedia {
 public:
  using LoggedMedia::LoggedMedia;
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    ++cardReads;
    return MemoryMedia::Read(offset, length, buffer);
  }
  uint64_t cardReads = 0;
};

// Pages the remembering volume keeps: few, so that pages are also dropped and read again.
constexpr uint32_t FEW_PAGES = 8;

using LoggedVolume = VolumeOnMedia<LoggedMedia>;

// The volume on the cached media, remembering block structures.
class RememberingVolume : public VolumeOnMedia<CachedMedia> {
 public:
  explicit RememberingVolume(std::vector<uint8_t> image)
      : VolumeOnMedia<CachedMedia>(std::move(image)) {
    KeepPages(FEW_PAGES);
    RememberStructures();
  }
};

}  // namespace ffs2test
