// The image file reached with positioned reads and writes: ranges across page and piece
// edges with and without the lock (kept pages or not), every write in the file at once,
// pages kept bounded, other descriptors of the file, and a file shortened meanwhile.
#include <fstream>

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
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((seed + i) % 251 + 1);
  return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ImageFileTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    std::string error;
    ASSERT_TRUE(image_.OpenOrCreate(Path("card.img"), IMAGE_SIZE, 0x00, &error)) << error;
  }
  void TearDown() override {
    image_.Close();
    BayTest::TearDown();
  }

  // Bytes of the image as another descriptor reads them.
  std::string OnDisk(uint32_t offset, uint32_t length) const {
    std::ifstream file(Path("card.img"), std::ios::binary);
    file.seekg(offset);
    std::string bytes(length, '?');
    file.read(bytes.data(), length);
    return bytes;
  }
  void WriteOnDisk(uint32_t offset, const std::string& bytes) const {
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

TEST_P(ImageFileRange, WrittenAndChangedBytesReadBackAndAreInTheFileAtOnce) {
  const ImageRangeCase& c = GetParam();
  if (c.locked) {
    ASSERT_TRUE(image_.Lock());
  }
  std::vector<uint8_t> data = DistinctBytes(c.length, static_cast<uint8_t>(c.offset));
  ASSERT_TRUE(image_.WriteAt(c.offset, data.data(), c.length));
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data)) << "another descriptor sees the bytes";

  std::vector<uint8_t> back(c.length, 0);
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
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data)) << "changed bytes are in the file";
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data) << "changed bytes read back";

  // A change that says it changed nothing is not written.
  ASSERT_TRUE(image_.Change(c.offset, c.length, [](uint8_t* bytes, uint32_t, uint32_t part) {
    for (uint32_t i = 0; i < part; ++i) bytes[i] = 0x77;
    return false;
  }));
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data));
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data);
}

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
  uint32_t pages = IMAGE_SIZE / KEPT_PAGE;
  // Twice round every page: the first round's pages have given up their slots by then.
  for (int round = 0; round < 2; ++round) {
    for (uint32_t page = 0; page < pages; ++page) {
      std::vector<uint8_t> data = DistinctBytes(8, static_cast<uint8_t>(page * 2 + round));
      ASSERT_TRUE(image_.Change(page * KEPT_PAGE + 100, 8, [&](uint8_t* bytes, uint32_t, uint32_t) {
        std::copy(data.begin(), data.end(), bytes);
        return true;
      }));
      ASSERT_LE(image_.PagesKept(), ImageFile::kPagesKept);
    }
  }
  EXPECT_EQ(image_.PagesKept(), ImageFile::kPagesKept);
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
  WriteOnDisk(KEPT_PAGE - 2, "\x55\x66\x77\x88");
  ASSERT_TRUE(image_.Lock());
  ASSERT_TRUE(image_.ReadAt(KEPT_PAGE - 2, back.data(), 4));
  EXPECT_EQ(back, (std::vector<uint8_t>{0x55, 0x66, 0x77, 0x88}));
}

TEST_F(ImageFileTest, AShortenedFileFailsTransfersBeyondItsEndAndDoesNotGrowAgain) {
  ASSERT_TRUE(image_.Lock());
  std::vector<uint8_t> back(2 * PIECE, 0);
  ASSERT_TRUE(image_.ReadAt(0, back.data(), 100)) << "page 0 kept";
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
  EXPECT_EQ(changes, 0) << "nothing changed without the image's bytes";
  std::vector<uint8_t> data(PIECE, 0x5A);
  EXPECT_FALSE(image_.WriteAt(5 * KEPT_PAGE, data.data(), 10));
  EXPECT_FALSE(image_.WriteAt(PIECE, data.data(), PIECE));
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
  for (bool locked : {false, true}) {
    if (locked) {
      ASSERT_TRUE(image_.Lock());
    }
    EXPECT_FALSE(image_.Change(IMAGE_SIZE - 1, 2, count));
    EXPECT_FALSE(image_.Change(0xFFFFFFFF, 2, count)) << "wraps in 32 bits";
    EXPECT_FALSE(image_.WriteAt(IMAGE_SIZE, &byte, 1));
    EXPECT_FALSE(image_.ReadAt(IMAGE_SIZE - 1, &byte, 2));
    EXPECT_EQ(pieces, 0);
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
  EXPECT_FALSE(other.OpenOrCreate(Path("flash.img"), 4 * KEPT_PAGE, 0xFF, &error));
  EXPECT_NE(error.find("not the card size"), std::string::npos) << error;
}

}  // namespace
}  // namespace baytest
