/*
 * Answers small reads from pages of card memory and evicts the least recently used page at the
 * limit. Read() gets each page through Load(), which moves it to the front of the list of slots;
 * Written() must be told of every write, failed ones too, once the card has had it, or kept pages
 * go stale. A page lives in its slot as a short end or in a whole buffer, and Drop() hands slot
 * and buffer on for reuse. Slots are linked by index, since slots_ may move when it grows.
 */
#include "mediacache.h"

#include <algorithm>
#include <cstring>

#include "bitclearing.h"

namespace ffs2 {

// A limit of 0 becomes 1: Load() drops the oldest page once the limit is reached, and with 0 it
// would look for one while none is kept.
MediaCache::MediaCache(uint32_t mediaSize, Transfer read, uint32_t pageLimit)
    : mediaSize_(mediaSize), read_(std::move(read)), pageLimit_(pageLimit == 0 ? 1 : pageLimit) {}

uint16_t MediaCache::Read(uint32_t offset, uint32_t length, void* buffer) {
  ++readsAsked_;
  const uint64_t end = uint64_t{offset} + length;
  if (length == 0 || length > LARGEST_CACHED_READ || end > mediaSize_)
    return read_(offset, length, buffer);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t at = offset;
  while (at < end) {
    const uint32_t page = at / PAGE_SIZE;
    const uint32_t slot = Load(page);
    // The whole request is read again into the buffer, over what earlier pages gave.
    if (slot == NO_SLOT) return read_(offset, length, buffer);
    Slot& cached = slots_[slot];
    const uint32_t inPage = at - page * PAGE_SIZE;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - at, cached.size - inPage));
    uint8_t* to = out + (at - offset);
    if (inPage >= cached.erased) {
      std::memcpy(to, cached.At(inPage), n);
    } else {
      // With erased at 4080, a read of 20 bytes from 4070 gives ten 0xFF bytes and then end[0] to
      // end[9].
      const uint32_t erased = std::min(n, cached.erased - inPage);
      std::memset(to, 0xFF, erased);
      if (n > erased) std::memcpy(to + erased, cached.At(cached.erased), n - erased);
    }
    at += n;
  }
  return 1;
}

namespace {

// How many bytes from the start are 0xFF.
uint32_t ErasedHead(const uint8_t* bytes, uint32_t length) {
  uint32_t i = 0;
  // Eight bytes at a time; the byte loop then finds the exact place in the word that differed, or
  // finishes a tail shorter than a word.
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != ~uint64_t{0}) break;
  }
  while (i < length && bytes[i] == 0xFF) ++i;
  return i;
}

}  // namespace

void MediaCache::Written(uint32_t offset, uint32_t length, const void* data, bool succeeded) {
  if (length == 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint64_t end = uint64_t{offset} + length;
  const uint32_t last = static_cast<uint32_t>((end - 1) / PAGE_SIZE);
  for (uint32_t page = offset / PAGE_SIZE; page <= last; ++page) {
    const uint32_t slot = SlotOf(page);
    if (slot == NO_SLOT) continue;
    const uint64_t pageStart = uint64_t{page} * PAGE_SIZE;
    const uint64_t from = std::max<uint64_t>(offset, pageStart);
    const uint64_t to = std::min<uint64_t>(end, pageStart + slots_[slot].size);
    // At() holds only from `erased` on, so a short page must first grow down to where the write
    // starts.
    if (to > from && from - pageStart < slots_[slot].erased)
      StoreFrom(slots_[slot], static_cast<uint32_t>(from - pageStart));
    uint8_t* cached = slots_[slot].At(static_cast<uint32_t>(from - pageStart));
    const uint8_t* written = bytes + (from - offset);
    if (succeeded && to > from && OnlyClearsBits(cached, written, to - from)) {
      std::memcpy(cached, written, to - from);
      continue;
    }
    // Otherwise a small write is read back into its page; a page under a large one is
    // read again when it is next needed.
    if (length > LARGEST_CACHED_READ || to <= from ||
        read_(static_cast<uint32_t>(from), static_cast<uint32_t>(to - from), cached) == 0)
      Drop(page);
  }
}

bool MediaCache::PassOverKept(uint32_t offset, uint32_t length, uint32_t piece) {
  if (length == 0) return true;
  const uint64_t end = uint64_t{offset} + length;
  const uint32_t first = offset / PAGE_SIZE;
  const uint32_t last = static_cast<uint32_t>((end - 1) / PAGE_SIZE);
  for (uint32_t page = first; page <= last; ++page)
    if (SlotOf(page) == NO_SLOT) return false;
  // Reads going down use the higher pages first. The lowest piece, read last, uses its
  // lower page before its higher one.
  for (uint32_t page = last + 1; page-- > first;) Load(page);
  // Pages 0 to 3 with 8192-byte pieces load as 3, 2, 1, 0 and then 1 again, so page 1 ends up the
  // most recent.
  const uint32_t lowestPieceTop =
      static_cast<uint32_t>((std::min<uint64_t>(uint64_t{offset} + piece, end) - 1) / PAGE_SIZE);
  if (lowestPieceTop != first) Load(lowestPieceTop);
  return true;
}

// The table is empty until the first Load(), and until then every page counts as not kept.
uint32_t MediaCache::SlotOf(uint32_t page) const {
  return page < slotOfPage_.size() ? slotOfPage_[page] : NO_SLOT;
}

uint32_t MediaCache::Load(uint32_t page) {
  const uint32_t found = SlotOf(page);
  if (found != NO_SLOT) {
    if (found != newest_) {
      Unlink(found);
      MakeNewest(found);
    }
    return found;
  }
  if (slotOfPage_.empty())
    slotOfPage_.assign((uint64_t{mediaSize_} + PAGE_SIZE - 1) / PAGE_SIZE, NO_SLOT);
  const uint64_t start = uint64_t{page} * PAGE_SIZE;
  // A media of 10000 bytes has three pages, the last of 1808 bytes.
  const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(PAGE_SIZE, mediaSize_ - start));
  if (!spare_) spare_ = TakeBuffer();
  if (read_(static_cast<uint32_t>(start), size, spare_.get()) == 0) return NO_SLOT;
  if (kept_ >= pageLimit_) Drop(slots_[oldest_].page);
  uint32_t slot = NO_SLOT;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& stored = slots_[slot];
  stored.page = page;
  stored.size = size;
  const uint32_t erased = ErasedHead(spare_.get(), size);
  if (size - erased <= SHORT_PAGE_BYTES) {
    stored.erased = erased;
    std::memcpy(stored.end, spare_.get() + erased, size - erased);
  } else {
    stored.erased = 0;
    stored.bytes = std::move(spare_);
  }
  slotOfPage_[page] = slot;
  ++kept_;
  MakeNewest(slot);
  return slot;
}

void MediaCache::Drop(uint32_t page) {
  const uint32_t slot = SlotOf(page);
  if (slot == NO_SLOT) return;
  Unlink(slot);
  slotOfPage_[page] = NO_SLOT;
  --kept_;
  // The buffer of a dropped page serves the next read in the spare's place, or the next
  // page kept whole.
  std::unique_ptr<uint8_t[]> bytes = std::move(slots_[slot].bytes);
  if (bytes && !spare_) {
    spare_ = std::move(bytes);
  } else if (bytes) {
    freeBuffers_.push_back(std::move(bytes));
  }
  freeSlots_.push_back(slot);
}

void MediaCache::StoreFrom(Slot& slot, uint32_t inPage) {
  const uint32_t kept = slot.size - slot.erased;
  // With size 4096 and erased 4080, a write at 4060 needs 36 bytes: the 16 kept ones move up by 20
  // and 0xFF fills the gap. A write at 4000 would need 96, more than SHORT_PAGE_BYTES, and takes a
  // whole buffer.
  if (slot.size - inPage <= SHORT_PAGE_BYTES) {
    const uint32_t grown = slot.erased - inPage;
    // The old and new places may overlap, hence memmove.
    std::memmove(slot.end + grown, slot.end, kept);
    std::memset(slot.end, 0xFF, grown);
  } else {
    slot.bytes = TakeBuffer();
    std::memset(slot.bytes.get(), 0xFF, slot.erased);
    std::memcpy(slot.bytes.get() + slot.erased, slot.end, kept);
    // A page in a whole buffer stores all its bytes, so erased has to become 0.
    inPage = 0;
  }
  slot.erased = inPage;
}

std::unique_ptr<uint8_t[]> MediaCache::TakeBuffer() {
  if (freeBuffers_.empty()) {
    ++buffersMade_;
    // Left uncleared: every use fills it first.
    return std::unique_ptr<uint8_t[]>(new uint8_t[PAGE_SIZE]);
  }
  std::unique_ptr<uint8_t[]> bytes = std::move(freeBuffers_.back());
  freeBuffers_.pop_back();
  return bytes;
}

void MediaCache::Unlink(uint32_t slot) {
  Slot& s = slots_[slot];
  if (s.newer != NO_SLOT) {
    slots_[s.newer].older = s.older;
  } else {
    newest_ = s.older;
  }
  if (s.older != NO_SLOT) {
    slots_[s.older].newer = s.newer;
  } else {
    oldest_ = s.newer;
  }
  s.newer = NO_SLOT;
  s.older = NO_SLOT;
}

// The slot must be out of the list already; without the Unlink() before it, its old neighbours
// would still point at it.
void MediaCache::MakeNewest(uint32_t slot) {
  Slot& s = slots_[slot];
  s.newer = NO_SLOT;
  s.older = newest_;
  if (newest_ != NO_SLOT) slots_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ == NO_SLOT) oldest_ = slot;
}

}  // namespace ffs2
