// The page cache: which pieces the card is asked for, in what order pages give way, and
// that what the cache answers is always what the card holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ffs2/memorymedia.h"
#include "mediacache.h"

using namespace ffs2;

namespace {

// The expected reads are written with PAGE, but the step strings spell out offsets for pages of
// 4096 bytes: "r 4090 12" is meant to cross the first page's end. A different page size needs new
// steps.
constexpr uint32_t PAGE = MediaCache::PAGE_SIZE;

// Memory media read through a cache, with every read the card is asked for logged.
struct CachedCard {
  CachedCard(uint32_t size, uint32_t pageLimit) : CachedCard(Image(size), pageLimit) {}
  // The callback keeps this, so a CachedCard must stay where it was built and not be copied or
  // moved. The image is copied into media rather than moved, because its size is still needed for
  // the cache.
  CachedCard(std::vector<uint8_t> image, uint32_t pageLimit)
      : media(image),
        cache(
            static_cast<uint32_t>(image.size()),
            [this](uint32_t offset, uint32_t length, void* buffer) {
              // Logged before the read is tried, so reads that fail are in the list as well.
              cardReads.emplace_back(offset, length);
              return media.Read(offset, length, buffer);
            },
            pageLimit) {}

  // The upper four bits are set in every byte, so writing 0x30 anywhere only clears bits, which
  // the cases rely on. The lower four bits vary with the position, and i / 97 shifts their 16-byte
  // pattern along, so that bytes from a wrong place tend to show.
  static std::vector<uint8_t> Image(uint32_t size) {
    std::vector<uint8_t> image(size);
    for (uint32_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(0xF0 | (i * 13 + i / 97));
    return image;
  }

  // Pages erased but for the last `ends[page]` bytes, as blocks are at their trailers.
  static std::vector<uint8_t> ErasedImage(const std::vector<uint32_t>& ends) {
    // An end of 10 fills bytes 4086 to 4095 of its page and an end of 0 leaves the page erased. No
    // end may exceed PAGE, or the unsigned start of the inner loop wraps round. The bytes written
    // lie between 0x40 and 0x7F, so none of them looks erased and writing 0x40 over them only
    // clears bits.
    std::vector<uint8_t> image(ends.size() * PAGE, 0xFF);
    for (uint32_t page = 0; page < ends.size(); ++page)
      for (uint32_t i = PAGE - ends[page]; i < PAGE; ++i)
        image[page * PAGE + i] = static_cast<uint8_t>(0x40 | ((i * 13) & 0x3F));
    return image;
  }

  // Reads through the cache; the answer must be the card's bytes.
  void Read(uint32_t offset, uint32_t length) {
    std::vector<uint8_t> got(length);
    // A failed ASSERT leaves only this method, so callers have to ask HasFatalFailure before they
    // go on.
    ASSERT_EQ(cache.Read(offset, length, got.data()), 1) << offset;
    // The comparison uses the card as it is now, writes included, so a page gone stale in the
    // cache is noticed.
    const auto& image = media.Image();
    ASSERT_TRUE(std::equal(got.begin(), got.end(), image.begin() + offset)) << offset;
  }

  // The card is written first and the cache told afterwards, because Written may read the range
  // back from the card and must find the new bytes there. It also learns whether the write
  // succeeded.
  void Write(uint32_t offset, std::vector<uint8_t> data) {
    const uint16_t result = media.Write(offset, static_cast<uint32_t>(data.size()), data.data());
    cache.Written(offset, static_cast<uint32_t>(data.size()), data.data(), result != 0);
  }

  // Declared before cache, whose callback reads from it.
  MemoryMedia media;
  MediaCache cache;
  std::vector<std::pair<uint32_t, uint32_t>> cardReads;
};

using Reads = std::vector<std::pair<uint32_t, uint32_t>>;

// A card, a script of steps and the exact reads the card must see, as offset and length in order.
// Bytes read back after a write count among them, and a read served from a kept page adds nothing.
struct CacheCase {
  const char* name;
  uint32_t mediaSize;
  uint32_t pageLimit;
  // Steps: "r offset length", "w offset byte count" (count bytes of that value),
  // "fail from to" (card reads of the range fail), "heal".
  std::vector<std::string> steps;
  Reads cardReads;
};

// With room for two pages, reading pages 0, 1 and 0 again makes page 1 the older, so page 2 takes
// its place; page 0 is then still served from the cache and page 1 has to be read again. When a
// page read fails, the bytes asked for are read alone, as {4100, 8}, and page 0 stays kept even
// with a limit of one.
const CacheCase CACHE_CASES[] = {
    {"a page read once serves the reads inside it",
     4 * PAGE,
     4,
     {"r 10 20", "r 4000 96", "r 0 4096"},
     {{0, PAGE}}},
    {"a read across a page end reads both pages",
     4 * PAGE,
     4,
     {"r 4090 12", "r 8000 10"},
     {{0, PAGE}, {PAGE, PAGE}}},
    {"the last page of the media is short", 2 * PAGE + 100, 4, {"r 8200 50"}, {{2 * PAGE, 100}}},
    {"a read longer than a page goes to the card and keeps no page",
     4 * PAGE,
     4,
     {"r 0 4097", "r 0 4"},
     {{0, PAGE + 1}, {0, PAGE}}},
    {"the page used longest ago gives way",
     8 * PAGE,
     2,
     {"r 0 4", "r 4096 4", "r 0 4", "r 8192 4", "r 0 4", "r 4096 4"},
     {{0, PAGE}, {PAGE, PAGE}, {2 * PAGE, PAGE}, {PAGE, PAGE}}},
    {"with one page each new page takes its place",
     8 * PAGE,
     1,
     {"r 0 4", "r 4096 4", "r 0 4", "r 0 4"},
     {{0, PAGE}, {PAGE, PAGE}, {0, PAGE}}},
    {"a page the card cannot give falls back to the bytes asked for and costs no page",
     8 * PAGE,
     1,
     {"r 0 4", "fail 4096 4100", "r 4100 8", "heal", "r 0 4", "r 4100 8"},
     {{0, PAGE}, {PAGE, PAGE}, {4100, 8}, {PAGE, PAGE}}},
    {"a write that clears bits is taken into the page",
     4 * PAGE,
     4,
     {"r 0 4", "w 100 0x30 50", "r 90 70"},
     {{0, PAGE}}},
    {"a write that would set bits is read back",
     4 * PAGE,
     4,
     {"r 0 4", "w 100 0xFF 50", "r 90 70"},
     {{0, PAGE}, {100, 50}}},
    {"a write over two kept pages is taken into both",
     4 * PAGE,
     4,
     {"r 4000 200", "w 4090 0x00 20", "r 4000 200"},
     {{0, PAGE}, {PAGE, PAGE}}},
    {"a write longer than a page drops the kept pages under it",
     4 * PAGE,
     4,
     {"r 0 4", "r 8192 4", "w 10 0xFF 9000", "r 0 4", "r 8192 4"},
     {{0, PAGE}, {2 * PAGE, PAGE}, {0, PAGE}, {2 * PAGE, PAGE}}},
    {"a dropped page leaves no gap in the use order",
     8 * PAGE,
     2,
     {"r 0 4", "r 4096 4", "w 4096 0xFF 5000", "r 8192 4", "r 12288 4", "r 8192 4", "r 0 4"},
     {{0, PAGE}, {PAGE, PAGE}, {2 * PAGE, PAGE}, {3 * PAGE, PAGE}, {0, PAGE}}},
    {"a write into a page not kept reads nothing",
     4 * PAGE,
     4,
     {"w 100 0xFF 10", "r 100 10"},
     {{0, PAGE}}},
};

// Runs the steps in order and stops after the first one whose bytes were wrong.
void RunSteps(CachedCard& card, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    std::istringstream in(step);
    std::string what;
    // A step that gives fewer numbers leaves the rest at 0: "r" uses two of them and "heal" none.
    uint32_t a = 0, b = 0, count = 0;
    in >> what;
    in.unsetf(std::ios::basefield);  // numbers in decimal or 0x hex
    in >> a >> b >> count;
    if (what == "r") {
      card.Read(a, b);
    } else if (what == "w") {
      // The second number is the byte and the third the count, so "w 100 0x30 50" writes fifty
      // bytes of 0x30 at offset 100.
      card.Write(a, std::vector<uint8_t>(count, static_cast<uint8_t>(b)));
    } else if (what == "fail") {
      card.media.FailReadsIn(a, b);
    } else {
      // Moves the failing range beyond every 32-bit offset, so that no read falls into it. Any
      // word other than r, w and fail ends up here, a misspelt one too.
      card.media.FailReadsIn(UINT64_MAX, UINT64_MAX);
    }
    // Named in full because this is a plain function and not the body of a TEST.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MediaCache, AsksTheCardForPagesAsExpected) {
  for (const CacheCase& c : CACHE_CASES) {
    // The cache starts empty and the log with it, so each case's expected reads begin with its
    // first step.
    CachedCard card(c.mediaSize, c.pageLimit);
    RunSteps(card, c.steps);
    if (HasFatalFailure()) return;
    EXPECT_EQ(card.cardReads, c.cardReads) << c.name;
  }
}

// Like CacheCase, but the image is built from the length of each page's end, and the number of
// buffers the cache made is checked besides the reads.
struct ErasedPagesCase {
  const char* name;
  std::vector<uint32_t> ends;  // bytes at the end of each page that are not erased
  uint32_t pageLimit;
  std::vector<std::string> steps;  // as in CacheCase
  Reads cardReads;
  // Pages kept short share: the first case keeps three of them and expects one buffer, while in
  // the second the whole page holds on to its own and the next page needs another.
  uint32_t buffersMade;
};

// The longest end kept short is 64 bytes: a page with 64 stays short and one with 65 is kept
// whole. Writes move that end too. A write at 4032 lies exactly 64 bytes before the page's end and
// still leaves the page short, whereas one at 100 makes it whole.
const ErasedPagesCase ERASED_PAGES_CASES[] = {
    {"pages erased but for a short end need no buffer of their own",
     {10, 0, 64},
     4,
     {"r 4090 6", "r 4080 16", "r 4096 4", "r 8192 4096", "r 8000 400"},
     {{0, PAGE}, {PAGE, PAGE}, {2 * PAGE, PAGE}},
     1},
    {"a page with more than a short end is kept whole",
     {65, 10},
     4,
     {"r 0 4", "r 4096 4", "r 4000 200"},
     {{0, PAGE}, {PAGE, PAGE}},
     2},
    {"a write clearing bits near the end keeps the page short",
     {10},
     4,
     {"r 0 4", "w 4050 0x0F 4", "r 4040 56", "w 4032 0x30 1", "r 4000 96"},
     {{0, PAGE}},
     1},
    {"a write far into the erased part keeps the page whole from then on",
     {10},
     4,
     {"r 0 4", "w 100 0x0F 4", "r 90 20", "r 4080 16", "w 4090 0x40 2", "r 4000 96"},
     {{0, PAGE}},
     2},
    {"a write that would set bits in a short end is read back into it",
     {20},
     4,
     {"r 0 4", "w 4090 0xFF 4", "r 4076 20"},
     {{0, PAGE}, {4090, 4}},
     1},
    {"a short page whose read back fails is read again",
     {20},
     4,
     {"r 0 4", "fail 0 4096", "w 4090 0xFF 4", "heal", "r 4076 20"},
     {{0, PAGE}, {4090, 4}, {0, PAGE}},
     1},
    {"buffers of dropped pages serve later pages with their own bytes",
     {100, 200, 10, 4096, 0},
     1,
     {"r 0 4096", "r 4096 4096", "r 8192 4096", "r 12288 4096", "r 16384 4096", "r 0 4096",
      "r 4096 4096"},
     {{0, PAGE},
      {PAGE, PAGE},
      {2 * PAGE, PAGE},
      {3 * PAGE, PAGE},
      {4 * PAGE, PAGE},
      {0, PAGE},
      {PAGE, PAGE}},
     2},
};

TEST(MediaCache, PagesErasedButForTheirEndAreKeptShortAndReadAsTheCardHoldsThem) {
  for (const ErasedPagesCase& c : ERASED_PAGES_CASES) {
    CachedCard card(CachedCard::ErasedImage(c.ends), c.pageLimit);
    RunSteps(card, c.steps);
    if (HasFatalFailure()) return;
    EXPECT_EQ(card.cardReads, c.cardReads) << c.name;
    EXPECT_EQ(card.cache.BuffersMade(), c.buffersMade) << c.name;
  }
}

// The range starts at offset and is pieces * 6 bytes long; pagesRead sets up which pages are kept
// and in what order they were last used.
struct PassCase {
  const char* name;
  std::vector<uint32_t> pagesRead;  // before, in this order
  uint32_t offset;
  uint32_t pieces;  // of 6 bytes
  // What PassOverKept must return: true only where every page the range touches is kept.
  bool kept;
};

// From PAGE - 3, ten pieces cover bytes 4093 to 4152, so the lowest piece lies on both pages. From
// PAGE - 6, 700 pieces are 4200 bytes and reach into page 2.
const PassCase PASS_CASES[] = {
    {"inside one page", {0, 1, 2}, PAGE + 60, 5, true},
    {"down over two pages", {2, 0, 1}, PAGE - 60, 20, true},
    {"down over two pages, the lowest piece across their boundary", {2, 0, 1}, PAGE - 3, 10, true},
    {"the same with the higher page used last before", {2, 1, 0}, PAGE - 3, 10, true},
    {"down over three pages", {0, 1, 2}, PAGE - 6, 700, true},
    {"a page of the range not kept", {0, 2, 3}, PAGE - 6, 2, false},
    {"no page kept", {}, 100, 1, false},
};

// Passing over kept pages leaves the use order as reads of the pieces from the top down
// do: the pages given way to by later reads tell.
TEST(MediaCache, PassingOverKeptPagesUsesThemAsReadsGoingDownWould) {
  for (const PassCase& c : PASS_CASES) {
    // Two cards with the same history: one passes over the range, the other reads it piece by
    // piece from the top, and both must then give up the same pages.
    CachedCard passed(8 * PAGE, 3);
    CachedCard read(8 * PAGE, 3);
    for (uint32_t page : c.pagesRead) {
      // One byte is enough to have the whole page kept.
      passed.Read(page * PAGE, 1);
      read.Read(page * PAGE, 1);
    }
    const uint32_t length = c.pieces * 6;
    // Where false is expected the second card reads nothing, so the comparison below then demands
    // that a refused pass leaves the use order as it was.
    EXPECT_EQ(passed.cache.PassOverKept(c.offset, length, 6), c.kept) << c.name;
    if (c.kept)
      for (uint32_t piece = 1; piece <= c.pieces; ++piece)
        read.Read(c.offset + length - piece * 6, 6);
    // The set-up reads are taken out of both logs, leaving only the reads that reveal the use
    // order.
    passed.cardReads.clear();
    read.cardReads.clear();
    // Pages 5 and 6 push out the two pages used longest ago, and the rest show which one is left.
    // In the second case page 0 was used last and page 1 before it, so 2 and 1 give way and page 0
    // needs no read.
    for (uint32_t page : {5u, 6u, 0u, 1u, 2u, 3u}) {
      passed.Read(page * PAGE, 1);
      read.Read(page * PAGE, 1);
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(passed.cardReads, read.cardReads) << c.name;
  }
}

// The use order as a plain list of page numbers, most recent first.
class UseOrder {
 public:
  // The limit must be at least 1, as with 0 the first Use would pop from an empty list.
  explicit UseOrder(size_t limit) : limit_(limit) {}
  // True when the page had to be read.
  bool Use(uint32_t page) {
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
      if (*it == page) {
        // Moves the page to the front within the same list; returning at once means the iterator
        // is not used further.
        pages_.splice(pages_.begin(), pages_, it);
        return false;
      }
    }
    // The page at the back was used longest ago and makes room before the new one goes in.
    if (pages_.size() >= limit_) pages_.pop_back();
    pages_.push_front(page);
    return true;
  }
  // Leaves a free place, so the next new page pushes nothing out; a page that is not listed
  // changes nothing.
  void Drop(uint32_t page) { pages_.remove(page); }

 private:
  size_t limit_;
  std::list<uint32_t> pages_;
};

// Random steps run against the cache and against UseOrder side by side. Every read compares its
// bytes with the card, and the reads that UseOrder predicts must equal the card's log exactly.
TEST(MediaCache, ManyReadsAndWritesReadWhatTheCardHoldsAndOnlyPagesLeastRecentlyUsed) {
  constexpr uint32_t PAGES = 24;
  // Pages with no erased bytes, and pages erased but for ends of every length around the
  // longest one kept short.
  std::vector<uint32_t> ends;
  // The ends run from 0 to 126 bytes, with 63 on page 9 and 70 on page 10 on either side of the 64
  // that is the longest kept short.
  for (uint32_t page = 0; page < PAGES; ++page) ends.push_back(page * 7 % 130);
  std::vector<uint8_t> erased = CachedCard::ErasedImage(ends);
  // Cutting 300 bytes makes the last page a short one of 3796 bytes and takes away its end, so
  // what remains of it is erased.
  erased.resize(PAGES * PAGE - 300);
  // Runs 0 to 3 use the varied image and 4 to 7 the mostly erased one, each with limits of 1, 3, 7
  // and 30 pages. With 30 all 24 pages fit and none gives way. The run number is also the seed, so
  // a failing run can be repeated.
  for (uint32_t run = 0; run < 8; ++run) {
    const uint32_t limit = std::vector<uint32_t>{1, 3, 7, 30}[run % 4];
    std::mt19937 random(run);
    CachedCard card(run < 4 ? CachedCard::Image(PAGES * PAGE - 300) : erased, limit);
    UseOrder order(limit);
    Reads expected;
    for (int step = 0; step < 3000; ++step) {
      const uint32_t size = PAGES * PAGE - 300;
      // At most 64 bytes, so a read touches one page or two.
      const uint32_t length = 1 + random() % 64;
      const uint32_t offset = random() % (size - length);
      if (random() % 4 == 0) {
        // About one step in four is a write, and one in eight of those is a long one.
        if (random() % 8 != 0) {
          // A small write that only clears bits is taken into its kept pages.
          std::vector<uint8_t> data(card.media.Image().begin() + offset,
                                    card.media.Image().begin() + offset + length);
          // ANDing the card's present bytes with random ones can clear bits but never set one.
          for (uint8_t& byte : data) byte &= static_cast<uint8_t>(random());
          // Neither order nor expected changes here: such a write causes no card read and does not
          // count as a use of the page.
          card.Write(offset, data);
          continue;
        }
        // A write longer than a page drops each kept page under it whose bytes it changes
        // otherwise than by clearing bits.
        const uint32_t n = static_cast<uint32_t>(PAGE + 1 + random() % PAGE);
        const uint32_t at = static_cast<uint32_t>(random() % (size - n));
        // Checks for each page only the part the write covers. It has to happen before the write,
        // since it looks at the bytes about to be replaced; where they are all 0xFF already, the
        // write changes nothing and the page stays kept.
        for (uint32_t page = at / PAGE; page <= (at + n - 1) / PAGE; ++page) {
          const uint32_t from = std::max(at, page * PAGE);
          const uint32_t to = std::min({at + n, page * PAGE + PAGE, size});
          const auto& image = card.media.Image();
          if (!std::all_of(image.begin() + from, image.begin() + to,
                           [](uint8_t byte) { return byte == 0xFF; }))
            order.Drop(page);
        }
        card.Write(at, std::vector<uint8_t>(n, 0xFF));
        continue;
      }
      card.Read(offset, length);
      if (HasFatalFailure()) return;
      // Pages are used in ascending order, the order in which a read across a boundary asks for
      // them, and each one not kept costs one read of the whole page, or of 3796 bytes for the
      // last.
      for (uint32_t page = offset / PAGE; page <= (offset + length - 1) / PAGE; ++page)
        if (order.Use(page)) expected.emplace_back(page * PAGE, std::min(PAGE, size - page * PAGE));
    }
    // One page given up out of turn would sooner or later add a read or leave one out, so equal
    // lists check the order of use over the whole run.
    EXPECT_EQ(card.cardReads, expected) << "run " << run;
  }
}

}  // namespace
