// The image file reached with positioned reads and writes: ranges across page and piece
// edges with and without the lock (kept pages or not), every write in the file once the
// write held back is written out, pages kept bounded, other descriptors of the file, a
// file shortened meanwhile, and when the write held back reaches the file.
#include <cstring>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "host/beforeoutput.h"

#include "bayfixture.h"
#include "imagefile.h"

namespace baytest {
namespace {

using cardbay::ImageFile;
constexpr uint32_t KEPT_PAGE = cardbay::ImagePages::kPageSize;
constexpr uint32_t PIECE = ImageFile::kPieceSize;
// More pages than are kept, the last one short.
constexpr uint32_t IMAGE_SIZE = (ImageFile::kPagesKept + 40) * KEPT_PAGE + 1000;

// Distinct bytes, none of them 0, so that a byte in the wrong place shows.
std::vector<uint8_t> DistinctBytes(uint32_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  // The values run from 1 to 251, so adding one to each, as a test below does, gives at most 252
  // and does not wrap to 0.
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((seed + i) % 251 + 1);
  return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Gives each test an open image filled with zeros and a second way to the same file through
// streams, so that a test can tell what ImageFile reports from what has reached the file.
class ImageFileTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    std::string error;
    ASSERT_TRUE(image_.OpenOrCreate(Path("card.img"), IMAGE_SIZE, 0x00, &error)) << error;
  }
  void TearDown() override {
    // Closing comes first because it may still have a held-back write to put into the file.
    image_.Close();
    BayTest::TearDown();
  }

  // Bytes of the image as another descriptor reads them.
  std::string OnDisk(uint32_t offset, uint32_t length) const {
    std::ifstream file(Path("card.img"), std::ios::binary);
    file.seekg(offset);
    // Filled with question marks first, so that a read that comes up short does not look like the
    // zeros of an untouched image.
    std::string bytes(length, '?');
    file.read(bytes.data(), length);
    return bytes;
  }
  void WriteOnDisk(uint32_t offset, const std::string& bytes) const {
    // Input and output together leave the rest of the image as it is; output alone would truncate
    // it.
    std::fstream file(Path("card.img"), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  ImageFile image_;
};

struct ImageRangeCase {
  const char* name;
  uint32_t offset;
  uint32_t length;
  bool locked;  // with the lock, short ranges go through kept pages
};

// Names the case in test listings.
void PrintTo(const ImageRangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageFileRange : public ImageFileTest,
                       public ::testing::WithParamInterface<ImageRangeCase> {};

TEST_P(ImageFileRange, WrittenAndChangedBytesReadBackAndAreInTheFileOnceWrittenOut) {
  const ImageRangeCase& c = GetParam();
  if (c.locked) {
    ASSERT_TRUE(image_.Lock());
  }
  std::vector<uint8_t> data = DistinctBytes(c.length, static_cast<uint8_t>(c.offset));
  // No page has been read yet, so none is kept and the write goes straight to the file, which the
  // next check relies on.
  ASSERT_TRUE(image_.WriteAt(c.offset, data.data(), c.length));
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data)) << "another descriptor sees the bytes";

  std::vector<uint8_t> back(c.length, 0);
  // With the lock, a short range read here has its pages kept. The change further down then works
  // on kept pages and may be held back.
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data);
  if (c.offset > 0) {
    EXPECT_EQ(OnDisk(c.offset - 1, 1), std::string(1, '\0')) << "byte before";
  }
  if (c.offset + c.length < IMAGE_SIZE) {
    EXPECT_EQ(OnDisk(c.offset + c.length, 1), std::string(1, '\0')) << "byte after";
  }

  // The pieces handed on hold the image's bytes, cover the range once and in order, and
  // none is longer than a piece. Each piece is changed: every byte goes up by one.
  uint32_t next = 0;
  ASSERT_TRUE(image_.Change(c.offset, c.length, [&](uint8_t* bytes, uint32_t done, uint32_t part) {
    // The second argument counts from the start of the range, not of the image, so each piece must
    // begin where the last one ended.
    EXPECT_EQ(done, next);
    EXPECT_GT(part, 0u);
    EXPECT_LE(part, PIECE);
    EXPECT_EQ(std::string(bytes, bytes + part), AsText(data).substr(done, part));
    for (uint32_t i = 0; i < part; ++i) ++bytes[i];
    next = done + part;
    return true;
  }));
  EXPECT_EQ(next, c.length);
  for (uint8_t& byte : data) ++byte;
  // Needed before looking through the other descriptor, because a change inside one kept page may
  // still be waiting in memory.
  ImageFile::WriteOutHeldBack();
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data)) << "changed bytes are in the file";
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data) << "changed bytes read back";

  // A change that says it changed nothing is not written.
  ASSERT_TRUE(image_.Change(c.offset, c.length, [](uint8_t* bytes, uint32_t, uint32_t part) {
    // The bytes are overwritten although the callback then answers false. Neither the file nor a
    // later read may show 0x77, so a kept page must not be left with them either.
    for (uint32_t i = 0; i < part; ++i) bytes[i] = 0x77;
    return false;
  }));
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data));
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data);
}

// The lengths sit on both sides of each limit. AcrossTwoPageEdges starts 5 bytes before page 3 and
// ends 5 bytes into page 4, so it touches three pages; IntoTheShortLastPage has two bytes on
// either side of the last page's start.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageFileRange,
    ::testing::Values(ImageRangeCase{"Start", 0, 100, true},
                      ImageRangeCase{"StartUnlocked", 0, 100, false},
                      ImageRangeCase{"AcrossAPageEdge", KEPT_PAGE - 3, 7, true},
                      ImageRangeCase{"AcrossTwoPageEdges", 3 * KEPT_PAGE - 5, KEPT_PAGE + 10, true},
                      ImageRangeCase{"LongestKept", 5 * KEPT_PAGE + 1, ImageFile::kLongestKeptRange,
                                     true},
                      ImageRangeCase{"JustTooLongToKeep", 9 * KEPT_PAGE + 1,
                                     ImageFile::kLongestKeptRange + 1, true},
                      ImageRangeCase{"AcrossPieceEdges", PIECE - 5, 2 * PIECE + 10, true},
                      ImageRangeCase{"AcrossPieceEdgesUnlocked", PIECE - 5, 2 * PIECE + 10, false},
                      ImageRangeCase{"IntoTheShortLastPage", IMAGE_SIZE - 1000 - 2, 4, true},
                      ImageRangeCase{"End", IMAGE_SIZE - 10, 10, true}),
    [](const ::testing::TestParamInfo<ImageRangeCase>& info) { return info.param.name; });

TEST_F(ImageFileTest, PagesKeptStayBoundedAndTrueWhenMorePagesAreUsedThanKept) {
  ASSERT_TRUE(image_.Lock());
  // The division drops the short last page, which leaves kPagesKept + 40 whole pages, more than
  // there are slots.
  uint32_t pages = IMAGE_SIZE / KEPT_PAGE;
  // Twice round every page: the first round's pages have given up their slots by then.
  for (int round = 0; round < 2; ++round) {
    for (uint32_t page = 0; page < pages; ++page) {
      // The round is part of the seed, so a page that came back with its first-round bytes would
      // differ from what is expected at the end.
      std::vector<uint8_t> data = DistinctBytes(8, static_cast<uint8_t>(page * 2 + round));
      ASSERT_TRUE(image_.Change(page * KEPT_PAGE + 100, 8, [&](uint8_t* bytes, uint32_t, uint32_t) {
        std::copy(data.begin(), data.end(), bytes);
        return true;
      }));
      ASSERT_LE(image_.PagesKept(), ImageFile::kPagesKept);
    }
  }
  EXPECT_EQ(image_.PagesKept(), ImageFile::kPagesKept);
  // The last change is still held back at this point, and the loop below also compares the file
  // itself.
  ImageFile::WriteOutHeldBack();
  for (uint32_t page = 0; page < pages; ++page) {
    std::vector<uint8_t> expected = DistinctBytes(8, static_cast<uint8_t>(page * 2 + 1));
    std::vector<uint8_t> back(8, 0);
    ASSERT_TRUE(image_.ReadAt(page * KEPT_PAGE + 100, back.data(), 8));
    EXPECT_EQ(back, expected) << "page " << page;
    EXPECT_EQ(OnDisk(page * KEPT_PAGE + 100, 8), AsText(expected)) << "page " << page;
  }
}

TEST_F(ImageFileTest, PagesAreKeptOnlyUnderTheLockAndTakingItReadsAnotherWriterAfresh) {
  std::vector<uint8_t> back(4, 0);
  // Four bytes from 2 before the edge touch pages 0 and 1, which is why two pages are counted once
  // the lock is held.
  ASSERT_TRUE(image_.ReadAt(KEPT_PAGE - 2, back.data(), 4));
  EXPECT_EQ(image_.PagesKept(), 0u) << "without the lock another process may write the image";
  WriteOnDisk(KEPT_PAGE - 2, "\x11\x22\x33\x44");
  ASSERT_TRUE(image_.ReadAt(KEPT_PAGE - 2, back.data(), 4));
  EXPECT_EQ(back, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));

  ASSERT_TRUE(image_.Lock());
  ASSERT_TRUE(image_.ReadAt(KEPT_PAGE - 2, back.data(), 4));
  EXPECT_EQ(image_.PagesKept(), 2u);
  image_.Unlock();
  EXPECT_EQ(image_.PagesKept(), 0u);
  // Written while nobody holds the lock. If the pages had outlived the unlock, the next read would
  // still give 0x11 to 0x44.
  WriteOnDisk(KEPT_PAGE - 2, "\x55\x66\x77\x88");
  ASSERT_TRUE(image_.Lock());
  ASSERT_TRUE(image_.ReadAt(KEPT_PAGE - 2, back.data(), 4));
  EXPECT_EQ(back, (std::vector<uint8_t>{0x55, 0x66, 0x77, 0x88}));
}

TEST_F(ImageFileTest, AReadOnceKeepsNoPageAndReadsWhatTheFileHolds) {
  ASSERT_TRUE(image_.Lock());
  uint8_t byte;
  ASSERT_TRUE(image_.ReadAt(3 * KEPT_PAGE, &byte, 1));
  ASSERT_EQ(image_.PagesKept(), 1u);
  std::vector<uint8_t> data = DistinctBytes(20, 9);
  ASSERT_TRUE(image_.WriteAt(3 * KEPT_PAGE + 5, data.data(), 20)) << "into the kept page";
  // This range crosses from page 6 into page 7, so it is written through, and the write held back
  // in page 3 goes out before it.
  ASSERT_TRUE(image_.WriteAt(7 * KEPT_PAGE - 10, data.data(), 20)) << "across two pages not kept";

  std::vector<uint8_t> back(20, 0);
  ASSERT_TRUE(image_.ReadAtOnce(3 * KEPT_PAGE + 5, back.data(), 20));
  EXPECT_EQ(back, data);
  ASSERT_TRUE(image_.ReadAtOnce(7 * KEPT_PAGE - 10, back.data(), 20));
  EXPECT_EQ(back, data);
  EXPECT_EQ(image_.PagesKept(), 1u) << "the pages read once are not kept";
  // The range starts on the image's last byte, so its second byte is outside.
  EXPECT_FALSE(image_.ReadAtOnce(IMAGE_SIZE - 1, back.data(), 2)) << "beyond the image";
}

TEST_F(ImageFileTest, AShortenedFileFailsTransfersBeyondItsEndAndDoesNotGrowAgain) {
  ASSERT_TRUE(image_.Lock());
  std::vector<uint8_t> back(2 * PIECE, 0);
  ASSERT_TRUE(image_.ReadAt(0, back.data(), 100)) << "page 0 kept";
  // Shortened behind the open image, which still counts with its first length. Ranges can thus
  // pass the check against IMAGE_SIZE and still find no bytes in the file.
  std::filesystem::resize_file(Path("card.img"), 3 * KEPT_PAGE);

  EXPECT_TRUE(image_.ReadAt(KEPT_PAGE, back.data(), KEPT_PAGE)) << "before the new end";
  EXPECT_FALSE(image_.ReadAt(3 * KEPT_PAGE - 10, back.data(), 20)) << "across the new end";
  EXPECT_FALSE(image_.ReadAt(PIECE, back.data(), 2 * PIECE)) << "long read beyond it";
  int changes = 0;
  auto change = [&](uint8_t*, uint32_t, uint32_t) {
    ++changes;
    return true;
  };
  EXPECT_FALSE(image_.Change(5 * KEPT_PAGE, 10, change)) << "pages read to be changed";
  EXPECT_FALSE(image_.Change(PIECE, 2 * PIECE, change)) << "a long change";
  // A change needs the old bytes first, so a failed read must end it before the callback is called
  // at all.
  EXPECT_EQ(changes, 0) << "nothing changed without the image's bytes";
  std::vector<uint8_t> data(PIECE, 0x5A);
  EXPECT_FALSE(image_.WriteAt(5 * KEPT_PAGE, data.data(), 10));
  EXPECT_FALSE(image_.WriteAt(PIECE, data.data(), PIECE));
  // A positioned write past the end of an ordinary file would extend it, so these writes have to
  // be refused before they are made.
  EXPECT_EQ(std::filesystem::file_size(Path("card.img")), 3 * KEPT_PAGE) << "the file never grows";
  EXPECT_TRUE(image_.WriteAt(KEPT_PAGE, data.data(), 10)) << "before the new end";
}

TEST_F(ImageFileTest, RangesBeyondTheImageAreRefusedUntouched) {
  uint8_t byte = 0x5A;
  int pieces = 0;
  auto count = [&](uint8_t*, uint32_t, uint32_t) {
    ++pieces;
    return true;
  };
  // The second round runs with the lock, so that both the direct way and the way through kept
  // pages are held to the same bounds.
  for (bool locked : {false, true}) {
    if (locked) {
      ASSERT_TRUE(image_.Lock());
    }
    EXPECT_FALSE(image_.Change(IMAGE_SIZE - 1, 2, count));
    // 0xFFFFFFFF + 2 is 1 in 32 bits, which would look like an end well inside the image if the
    // sum were not guarded.
    EXPECT_FALSE(image_.Change(0xFFFFFFFF, 2, count)) << "wraps in 32 bits";
    EXPECT_FALSE(image_.WriteAt(IMAGE_SIZE, &byte, 1));
    EXPECT_FALSE(image_.ReadAt(IMAGE_SIZE - 1, &byte, 2));
    EXPECT_EQ(pieces, 0);
    // An empty range at the very end is valid: it succeeds, but the callback is not called.
    EXPECT_TRUE(image_.Change(IMAGE_SIZE, 0, count));
    EXPECT_EQ(pieces, 0) << "an empty range has no piece";
  }
  EXPECT_EQ(std::filesystem::file_size(Path("card.img")), IMAGE_SIZE) << "the image never grows";
  image_.Close();
  EXPECT_FALSE(image_.ReadAt(0, &byte, 1)) << "closed";
}

TEST_F(ImageFileTest, AMissingImageIsMadeFilledAndAnImageOfAnotherLengthIsRefused) {
  ImageFile other;
  std::string error;
  ASSERT_TRUE(other.OpenOrCreate(Path("flash.img"), 3 * KEPT_PAGE + 7, 0xFF, &error)) << error;
  EXPECT_EQ(ReadFile("flash.img"), std::string(3 * KEPT_PAGE + 7, '\xFF'));
  other.Close();
  // The existing file is 7 bytes over three pages, so a card of four pages does not match it, and
  // the image is neither extended nor refilled.
  EXPECT_FALSE(other.OpenOrCreate(Path("flash.img"), 4 * KEPT_PAGE, 0xFF, &error));
  EXPECT_NE(error.find("not the card size"), std::string::npos) << error;
}

// Small writes inside one kept page are held back and joined; anything else first writes
// them out. A page is kept once read under the lock.
class HeldBackWriteTest : public ImageFileTest {
 protected:
  void SetUp() override {
    ImageFileTest::SetUp();
    ASSERT_TRUE(image_.Lock());
    uint8_t byte;
    // One byte is enough to have a whole page kept. Pages 2 and 5 are the ones where the tests can
    // have writes held back.
    for (uint32_t page : {2u, 5u}) ASSERT_TRUE(image_.ReadAt(page * KEPT_PAGE, &byte, 1));
  }
  // Holds back "AB" at page 2 + 10 and "CDE" (a FLASH-like change) at page 2 + 100.
  void HoldTwoWritesInPageTwo() {
    ASSERT_TRUE(image_.WriteAt(2 * KEPT_PAGE + 10, Bytes("AB"), 2));
    ASSERT_TRUE(image_.Change(2 * KEPT_PAGE + 100, 3, [](uint8_t* bytes, uint32_t, uint32_t) {
      std::memcpy(bytes, "CDE", 3);
      return true;
    }));
  }
  bool PageTwoWrittenOut() const {
    // Looks through a separate descriptor, so the check itself does not make the image write
    // anything out.
    std::string first = OnDisk(2 * KEPT_PAGE + 10, 2);
    std::string second = OnDisk(2 * KEPT_PAGE + 100, 3);
    // Never one of the two without the other: they are written out as one.
    EXPECT_EQ(first == "AB", second == "CDE") << first << " " << second;
    return first == "AB" && second == "CDE";
  }
  static const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
};

TEST_F(HeldBackWriteTest, WritesInOnePageAreJoinedAndWrittenOutBeforeAWriteElsewhere) {
  HoldTwoWritesInPageTwo();
  EXPECT_FALSE(PageTwoWrittenOut()) << "held back";
  uint8_t back[3];
  ASSERT_TRUE(image_.ReadAt(2 * KEPT_PAGE + 100, back, 3));
  EXPECT_EQ(std::string(back, back + 3), "CDE") << "reads see what is held back";
  EXPECT_FALSE(PageTwoWrittenOut()) << "a read of kept pages writes nothing out";

  // Writes of one page at a time are held back, so starting on page 5 forces out those of page 2.
  ASSERT_TRUE(image_.WriteAt(5 * KEPT_PAGE + 7, Bytes("FG"), 2));
  EXPECT_TRUE(PageTwoWrittenOut()) << "before a write to another page";
  EXPECT_EQ(OnDisk(5 * KEPT_PAGE + 7, 2), std::string(2, '\0')) << "now held back itself";

  // Across a page edge: written through at once, after what is held back.
  ASSERT_TRUE(image_.WriteAt(3 * KEPT_PAGE - 1, Bytes("HI"), 2));
  EXPECT_EQ(OnDisk(5 * KEPT_PAGE + 7, 2), "FG");
  EXPECT_EQ(OnDisk(3 * KEPT_PAGE - 1, 2), "HI");
  // A page not kept: written through at once.
  ASSERT_TRUE(image_.WriteAt(20 * KEPT_PAGE, Bytes("JK"), 2));
  EXPECT_EQ(OnDisk(20 * KEPT_PAGE, 2), "JK");
}

struct WriteOutCase {
  const char* name;
  // Given the image and a path for another one.
  std::function<void(ImageFile&, const std::string&)> action;
};

void PrintTo(const WriteOutCase& c, std::ostream* os) {
  *os << c.name;
}

class HeldBackWriteOut : public HeldBackWriteTest,
                         public ::testing::WithParamInterface<WriteOutCase> {};

TEST_P(HeldBackWriteOut, ReachesTheFile) {
  HoldTwoWritesInPageTwo();
  // Makes sure the writes are still waiting, since otherwise the action would get the credit for a
  // write-out that came earlier.
  ASSERT_FALSE(PageTwoWrittenOut());
  GetParam().action(image_, Path("other.img"));
  EXPECT_TRUE(PageTwoWrittenOut());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldBackWriteOut,
    ::testing::Values(
        WriteOutCase{"BeforeOutput", [](ImageFile&, const std::string&) { host::BeforeOutput(); }},
        WriteOutCase{"Unlock", [](ImageFile& image, const std::string&) { image.Unlock(); }},
        WriteOutCase{"Close", [](ImageFile& image, const std::string&) { image.Close(); }},
        WriteOutCase{"LongReadOverIt",
                     [](ImageFile& image, const std::string&) {
                       // One byte more than may go through kept pages, so the read takes its bytes
                       // from the file. The held-back bytes must be there first, or the read would
                       // return old ones.
                       std::vector<uint8_t> back(ImageFile::kLongestKeptRange + 1);
                       ASSERT_TRUE(image.ReadAt(0, back.data(), ImageFile::kLongestKeptRange + 1));
                       EXPECT_EQ(std::string(back.begin() + 2 * KEPT_PAGE + 100,
                                             back.begin() + 2 * KEPT_PAGE + 103),
                                 "CDE");
                     }},
        WriteOutCase{"AReadOnceOverIt",
                     [](ImageFile& image, const std::string&) {
                       uint8_t back[3];
                       // A read once goes to the file too, even for three bytes of a kept page.
                       ASSERT_TRUE(image.ReadAtOnce(2 * KEPT_PAGE + 100, back, 3));
                       EXPECT_EQ(std::string(back, back + 3), "CDE");
                     }},
        WriteOutCase{"ItsPageGivenUp",
                     [](ImageFile& image, const std::string&) {
                       uint8_t byte;
                       // Reads as many other pages as there are slots, which pushes page 2 out.
                       // The image has 40 pages more than that, so the last page read is still
                       // inside it.
                       for (uint32_t page = 6; page < 6 + ImageFile::kPagesKept; ++page) {
                         ASSERT_TRUE(image.ReadAt(page * KEPT_PAGE, &byte, 1));
                       }
                       uint8_t back[3];
                       // Page 2 has to be read from the file again here, so its held-back bytes
                       // are lost unless they were written when its slot was taken.
                       ASSERT_TRUE(image.ReadAt(2 * KEPT_PAGE + 100, back, 3));
                       EXPECT_EQ(std::string(back, back + 3), "CDE");
                     }},
        WriteOutCase{"AWriteToAnotherImage",
                     [](ImageFile&, const std::string& path) {
                       ImageFile other;
                       std::string error;
                       ASSERT_TRUE(other.OpenOrCreate(path, KEPT_PAGE, 0, &error));
                       uint8_t byte = 1;
                       // What is held back is shared by all images, so a write to one puts out
                       // what waits for another and the order of writes holds across files.
                       ASSERT_TRUE(other.WriteAt(0, &byte, 1));
                     }}),
    [](const ::testing::TestParamInfo<WriteOutCase>& info) { return info.param.name; });

#ifndef _WIN32
// Files may not reach beyond page 8 while it lives: a write-out there fails (EFBIG).
class FileSizeLimit {
 public:
  FileSizeLimit() {
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write return with an error that
    // the image can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &signal_);
    getrlimit(RLIMIT_FSIZE, &limit_);
    struct rlimit lower = limit_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    lower.rlim_cur = 8 * KEPT_PAGE;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handling, so there is no moment when a write could
    // meet the low limit with the default action in force.
    setrlimit(RLIMIT_FSIZE, &limit_);
    sigaction(SIGXFSZ, &signal_, nullptr);
  }

 private:
  struct rlimit limit_;
  struct sigaction signal_;
};

TEST_F(HeldBackWriteTest, AFailedWriteOutFailsEveryTransferAfterIt) {
  uint8_t byte;
  // Page 10 must be kept before the limit applies, so that the write to it is held back. It lies
  // beyond the 8 pages allowed, so its write-out will fail.
  ASSERT_TRUE(image_.ReadAt(10 * KEPT_PAGE, &byte, 1));
  {
    FileSizeLimit limit;
    ASSERT_TRUE(image_.WriteAt(10 * KEPT_PAGE + 5, &byte, 1)) << "held back";
    EXPECT_FALSE(image_.Failed());
    // Page 2 is itself within the limit. The call fails because page 10 has to be written out
    // first, and that error is passed on to the caller who happens to come next.
    EXPECT_FALSE(image_.WriteAt(2 * KEPT_PAGE, &byte, 1)) << "the write-out before it failed";
  }
  EXPECT_TRUE(image_.Failed());
  // The limit is gone by now, so these failures come from the remembered error alone. It stays
  // until the image is opened again.
  EXPECT_FALSE(image_.ReadAt(2 * KEPT_PAGE, &byte, 1));
  EXPECT_FALSE(image_.Change(5 * KEPT_PAGE, 1, [](uint8_t*, uint32_t, uint32_t) { return true; }));
  EXPECT_FALSE(image_.WriteAt(5 * KEPT_PAGE, &byte, 1));
  testing::internal::CaptureStderr();
  image_.Unlock();
  // Callers have already had false from a transfer, so a message at release would report the same
  // loss twice.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the failed transfers showed it";
  std::string error;
  // Opening again clears the failure. The file still has its full length, as the failed write
  // changed no size, so it is accepted.
  ASSERT_TRUE(image_.OpenOrCreate(Path("card.img"), IMAGE_SIZE, 0, &error)) << error;
  EXPECT_TRUE(image_.ReadAt(2 * KEPT_PAGE, &byte, 1)) << "opened again";
}

TEST_F(HeldBackWriteTest, AFailedWriteOutThatNoTransferShowsIsReportedAtRelease) {
  uint8_t byte = 7;
  ASSERT_TRUE(image_.ReadAt(10 * KEPT_PAGE, &byte, 1));
  ASSERT_TRUE(image_.WriteAt(10 * KEPT_PAGE + 5, &byte, 1));
  testing::internal::CaptureStderr();
  {
    FileSizeLimit limit;
    // The write-out happens here without a transfer whose result could carry the error, so the
    // image has to remember it.
    host::BeforeOutput();
  }
  EXPECT_TRUE(image_.Failed());
  // Output is about to be produced at this point, so the message waits for the release.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing printed before output";
  testing::internal::CaptureStderr();
  // No transfer has failed in front of a caller since the loss, so the release is the last chance
  // to make it known, and the message must name the file.
  image_.Unlock();
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("a write did not reach the file"), std::string::npos) << shown;
  EXPECT_NE(shown.find("card.img"), std::string::npos) << shown;
}
#endif

}  // namespace
}  // namespace baytest
