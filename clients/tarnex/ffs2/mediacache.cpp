/*
 * Answers small card reads from whole pages held in memory and keeps those pages in step with
 * writes. Read gets its pages from Load, which fetches a missing one and evicts the least recently
 * used when the limit is reached. Written has to follow a write, even a failed one, and patches,
 * rereads or drops the cached pages it touched. pages_ and useOrder_ hold the same page numbers,
 * so they must change together.
 */
#include "ffs2/mediacache.h"

#include <algorithm>
#include <cstring>

// A limit of 0 becomes 1, because Load would otherwise evict from an empty use order.
MediaCache::MediaCache(uint32_t mediaSize, Transfer read, uint32_t pageLimit)
    : mediaSize_(mediaSize), read_(std::move(read)), pageLimit_(pageLimit == 0 ? 1 : pageLimit) {}

uint16_t MediaCache::Read(uint32_t offset, uint32_t length, void* buffer) {
  // Summed in 64 bits so that a range near the top of the 32-bit offsets does not wrap and pass
  // the size test.
  const uint64_t end = uint64_t{offset} + length;
  if (length == 0 || length > LARGEST_CACHED_READ || end > mediaSize_)
    return read_(offset, length, buffer);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t at = offset;
  while (at < end) {
    const uint32_t page = at / PAGE_SIZE;
    const Page* cached = Load(page);
    // The fallback reads the whole request again, overwriting what earlier pages supplied.
    if (cached == nullptr) return read_(offset, length, buffer);
    const uint32_t inPage = at - page * PAGE_SIZE;
    // A read of 10 bytes at 4090 takes 6 from page 0 and 4 from page 1.
    const uint32_t n =
        static_cast<uint32_t>(std::min<uint64_t>(end - at, cached->bytes.size() - inPage));
    std::memcpy(out + (at - offset), cached->bytes.data() + inPage, n);
    at += n;
  }
  return 1;
}

namespace {

// True when writing `data` over `stored` turns no bit from 0 to 1.
bool OnlyClearsBits(const uint8_t* stored, const uint8_t* data, size_t length) {
  // Over a stored 0xF0, 0x30 passes but 0x31 fails, since its lowest bit would have to be set.
  for (size_t i = 0; i < length; ++i)
    if ((data[i] & ~stored[i]) != 0) return false;
  return true;
}

}  // namespace

void MediaCache::Written(uint32_t offset, uint32_t length, const void* data, bool succeeded) {
  if (length == 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint64_t end = uint64_t{offset} + length;
  const uint32_t last = static_cast<uint32_t>((end - 1) / PAGE_SIZE);
  for (uint32_t page = offset / PAGE_SIZE; page <= last; ++page) {
    auto found = pages_.find(page);
    if (found == pages_.end()) continue;
    const uint64_t pageStart = uint64_t{page} * PAGE_SIZE;
    const uint64_t from = std::max<uint64_t>(offset, pageStart);
    const uint64_t to = std::min<uint64_t>(end, pageStart + found->second.bytes.size());
    uint8_t* cached = found->second.bytes.data() + (from - pageStart);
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

const MediaCache::Page* MediaCache::Load(uint32_t page) {
  auto found = pages_.find(page);
  if (found != pages_.end()) {
    // splice moves the node without invalidating iterators, so age stays correct.
    useOrder_.splice(useOrder_.begin(), useOrder_, found->second.age);
    return &found->second;
  }
  const uint64_t start = uint64_t{page} * PAGE_SIZE;
  const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(PAGE_SIZE, mediaSize_ - start));
  std::vector<uint8_t> bytes(size);
  // Read before evicting, so a failed read costs no cached page.
  if (read_(static_cast<uint32_t>(start), size, bytes.data()) == 0) return nullptr;
  if (pages_.size() >= pageLimit_) Drop(useOrder_.back());
  useOrder_.push_front(page);
  Page& stored = pages_[page];
  stored.bytes = std::move(bytes);
  stored.age = useOrder_.begin();
  return &stored;
}

void MediaCache::Drop(uint32_t page) {
  auto found = pages_.find(page);
  if (found == pages_.end()) return;
  // The use-order node goes first, because its iterator is stored in the page erased next.
  useOrder_.erase(found->second.age);
  pages_.erase(found);
}
