/*
 * Maps page numbers to slots in one block of bytes and links the used slots by index from newest
 * to oldest. Find and Keep move a slot to the newest end, while Peek leaves the order alone. A
 * returned pointer holds its page's bytes only until that page is forgotten, cleared or displaced
 * by a later Keep.
 */
#include "imagepages.h"

namespace cardbay {

ImagePages::ImagePages(uint32_t slots) : slotCount_(slots), slots_(slots) {
  slotOfPage_.reserve(slots);
}

uint8_t* ImagePages::Find(uint32_t page) {
  auto it = slotOfPage_.find(page);
  if (it == slotOfPage_.end()) return nullptr;
  MakeNewest(it->second);
  return BytesOf(it->second);
}

uint8_t* ImagePages::Peek(uint32_t page) {
  auto it = slotOfPage_.find(page);
  return it == slotOfPage_.end() ? nullptr : BytesOf(it->second);
}

uint8_t* ImagePages::Keep(uint32_t page) {
  if (uint8_t* kept = Find(page)) return kept;
  if (!bytes_) bytes_ = AlignedBytes(size_t{slotCount_} * kPageSize);
  uint32_t slot;
  if (unusedFrom_ < slotCount_) {
    slot = unusedFrom_++;
  } else if (slotOfPage_.size() < slotCount_) {
    // A forgotten page left its slot unused: take the first such one.
    slot = 0;
    while (slots_[slot].used) ++slot;
  } else {
    // With two slots, keeping pages 5 and 6 and then finding 5 leaves 6 oldest, so page 7 takes
    // slot 1.
    slot = oldest_;
    Unlink(slot);
    slotOfPage_.erase(slots_[slot].page);
  }
  slots_[slot].page = page;
  slots_[slot].used = true;
  slotOfPage_[page] = slot;
  MakeNewest(slot);
  return BytesOf(slot);
}

void ImagePages::Forget(uint32_t page) {
  auto it = slotOfPage_.find(page);
  if (it == slotOfPage_.end()) return;
  Unlink(it->second);
  // Cleared after Unlink, which ignores a slot not marked used and would leave it in the list.
  slots_[it->second].used = false;
  slotOfPage_.erase(it);
}

// Mirrors Keep's choice of slot: nothing is displaced while a fresh or forgotten slot remains.
bool ImagePages::WouldGiveUp(uint32_t page) const {
  if (unusedFrom_ < slotCount_ || slotOfPage_.size() < slotCount_) return false;
  return oldest_ != kNone && slots_[oldest_].page == page;
}

void ImagePages::Clear() {
  for (Slot& slot : slots_) slot = Slot{};
  slotOfPage_.clear();
  newest_ = oldest_ = kNone;
  unusedFrom_ = 0;
}

void ImagePages::Unlink(uint32_t slot) {
  Slot& s = slots_[slot];
  if (!s.used) return;
  if (s.newer != kNone) slots_[s.newer].older = s.older;
  if (s.older != kNone) slots_[s.older].newer = s.newer;
  if (newest_ == slot) newest_ = s.older;
  if (oldest_ == slot) oldest_ = s.newer;
  s.newer = s.older = kNone;
}

void ImagePages::MakeNewest(uint32_t slot) {
  if (newest_ == slot) return;
  Slot& s = slots_[slot];
  // A slot new from Keep has no links yet; a listed one must leave its neighbours first.
  if (s.newer != kNone || s.older != kNone || oldest_ == slot) Unlink(slot);
  s.older = newest_;
  s.newer = kNone;
  if (newest_ != kNone) slots_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ == kNone) oldest_ = slot;
}

}  // namespace cardbay
