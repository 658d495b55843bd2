// Pages of card memory kept while a command holds its volume. The volume is locked and
// only this process writes it, so what was read stays true until this process writes
// there; every write goes to the card at once and the pages it touches are read again.
// The card sees the same writes as without the cache; it only sees fewer reads.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

class MediaCache {
 public:
  // Moves `length` bytes at card offset `offset`; nonzero on success.
  using Transfer = std::function<uint16_t(uint32_t offset, uint32_t length, void* buffer)>;

  static constexpr uint32_t PAGE_SIZE = 4096;
  // Reads longer than a page (file data) go to the card directly.
  static constexpr uint32_t LARGEST_CACHED_READ = PAGE_SIZE;

  MediaCache(uint32_t mediaSize, Transfer read, uint32_t pageLimit = 4096);

  // Reads as the card would answer: a page the card cannot give whole falls back to a
  // read of exactly the bytes asked for.
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer);
  // After a write of the range: cached pages take the card's bytes. A write that
  // succeeded and only cleared bits leaves exactly its data on any card memory (FLASH
  // ANDs, SRAM overwrites); any other is read back from the card.
  void Written(uint32_t offset, uint32_t length, const void* data, bool succeeded);

 private:
  struct Page {
    std::vector<uint8_t> bytes;
    std::list<uint32_t>::iterator age;  // place in the use order
  };

  const Page* Load(uint32_t page);
  void Drop(uint32_t page);

  uint32_t mediaSize_;
  Transfer read_;
  uint32_t pageLimit_;
  std::unordered_map<uint32_t, Page> pages_;
  std::list<uint32_t> useOrder_;  // most recently used first
};
