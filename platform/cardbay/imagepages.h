// Pages of a card image kept in memory: a fixed number of slots whatever the card's size,
// the least recently used page giving its slot to the next one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "alignedbytes.h"

namespace cardbay {

class ImagePages {
 public:
  static constexpr uint32_t kPageSize = 4096;

  explicit ImagePages(uint32_t slots);

  // The kept bytes of the page, marked as just used; null when the page is not kept.
  uint8_t* Find(uint32_t page);
  // The bytes of the page without marking it used; null when it is not kept.
  uint8_t* Peek(uint32_t page);
  // A slot for the page, which the caller fills: the page's own slot when it is kept,
  // else the slot of the page used least recently.
  uint8_t* Keep(uint32_t page);
  void Forget(uint32_t page);
  // Whether keeping a page not kept now would give the slot of `page` to it.
  bool WouldGiveUp(uint32_t page) const;
  void Clear();

  uint32_t Kept() const { return static_cast<uint32_t>(slotOfPage_.size()); }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  struct Slot {
    uint32_t page = 0;
    uint32_t newer = kNone;
    uint32_t older = kNone;
    bool used = false;
  };

  void Unlink(uint32_t slot);
  void MakeNewest(uint32_t slot);
  uint8_t* BytesOf(uint32_t slot) { return bytes_.get() + size_t{slot} * kPageSize; }

  uint32_t slotCount_;
  // Made at the first page kept and never cleared: a slot's memory is touched only when
  // a page is first put there.
  AlignedBytes bytes_;
  std::vector<Slot> slots_;
  std::unordered_map<uint32_t, uint32_t> slotOfPage_;
  uint32_t newest_ = kNone;
  uint32_t oldest_ = kNone;
  uint32_t unusedFrom_ = 0;  // slots below it have held a page
};

}  // namespace cardbay
