// Pages of card memory kept while a command holds its volume. The volume is locked and
// only this process writes it, so what was read stays true until this process writes
// there; every write goes to the card at once and the pages it touches are read again.
// The card sees the same writes as without the cache; it only sees fewer reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ffs2 {

class MediaCache {
 public:
  // Moves `length` bytes at card offset `offset`; nonzero on success.
  using Transfer = std::function<uint16_t(uint32_t offset, uint32_t length, void* buffer)>;

  static constexpr uint32_t PAGE_SIZE = 4096;
  // Reads longer than a page (file data) go to the card directly.
  static constexpr uint32_t LARGEST_CACHED_READ = PAGE_SIZE;
  static constexpr uint32_t DEFAULT_PAGE_LIMIT = 4096;

  MediaCache(uint32_t mediaSize, Transfer read, uint32_t pageLimit = DEFAULT_PAGE_LIMIT);

  // Reads as the card would answer: a page the card cannot give whole falls back to a
  // read of exactly the bytes asked for.
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer);
  // After a write of the range: cached pages take the card's bytes. A write that
  // succeeded and only cleared bits leaves exactly its data on any card memory (FLASH
  // ANDs, SRAM overwrites); any other is read back from the card.
  void Written(uint32_t offset, uint32_t length, const void* data, bool succeeded);

  // True when every page of the range is kept; then they are used as reads of
  // `piece`-byte pieces from the top of the range down would use them (the range is
  // whole pieces).
  bool PassOverKept(uint32_t offset, uint32_t length, uint32_t piece);

  // Page buffers made so far: pages kept short need none.
  uint32_t BuffersMade() const { return buffersMade_; }
  // Reads asked of the cache so far.
  uint64_t ReadsAsked() const { return readsAsked_; }

 private:
  static constexpr uint32_t NO_SLOT = 0xFFFFFFFF;

  // Most pages first met are erased but for a few bytes at their end (the last page of a
  // block holds its trailer and allocation table): such a page is kept short, as those
  // bytes only, in its slot, and takes a whole buffer only when writes reach far enough
  // into its erased part.
  static constexpr uint32_t SHORT_PAGE_BYTES = 64;

  // A kept page. The slots form a list in the order of use, the most recent first; a
  // dropped page leaves its slot to the next page read, and its buffer to the next page
  // kept whole.
  struct Slot {
    uint32_t page = 0;
    uint32_t size = 0;  // the last page of the media may be short
    uint32_t newer = NO_SLOT;
    uint32_t older = NO_SLOT;
    // Bytes [0, erased) of the page are 0xFF and not stored: the page is in `end`, which
    // holds bytes [erased, size). A page kept whole is in `bytes`, and erased is 0.
    uint32_t erased = 0;
    std::unique_ptr<uint8_t[]> bytes;
    uint8_t end[SHORT_PAGE_BYTES];

    // The stored byte at `inPage`, which is at least `erased`.
    uint8_t* At(uint32_t inPage) { return bytes ? bytes.get() + inPage : end + (inPage - erased); }
  };

  // The slot holding the page, read from the card when it is not kept; NO_SLOT when the
  // card cannot give it.
  uint32_t Load(uint32_t page);
  uint32_t SlotOf(uint32_t page) const;
  void Drop(uint32_t page);
  // Stores the page's bytes from `inPage` on, in its end when they fit, else whole.
  void StoreFrom(Slot& slot, uint32_t inPage);
  std::unique_ptr<uint8_t[]> TakeBuffer();
  void Unlink(uint32_t slot);
  void MakeNewest(uint32_t slot);

  uint32_t mediaSize_;
  Transfer read_;
  uint32_t pageLimit_;
  std::vector<uint32_t> slotOfPage_;  // by page number; made at the first read
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  uint32_t kept_ = 0;
  uint32_t newest_ = NO_SLOT;
  uint32_t oldest_ = NO_SLOT;
  // A page is read here first, so that a failed read costs no kept page.
  std::unique_ptr<uint8_t[]> spare_;
  std::vector<std::unique_ptr<uint8_t[]>> freeBuffers_;  // of dropped pages
  uint32_t buffersMade_ = 0;
  uint64_t readsAsked_ = 0;
};

}  // namespace ffs2
