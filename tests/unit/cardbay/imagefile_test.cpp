// The image file reached through its mapped windows: ranges across window edges, more
// windows than are kept mapped, writes through the file, and other descriptors of it.
#include <fstream>

#include "bayfixture.h"
#include "imagefile.h"

namespace baytest {
namespace {

constexpr uint32_t WINDOW = cardbay::ImageFile::kWindowSize;
// More windows than are kept mapped at once, the last one short.
constexpr uint32_t IMAGE_SIZE = 6 * WINDOW + 4096;

// Distinct bytes, none of them 0, so that a byte in the wrong place shows.
std::vector<uint8_t> DistinctBytes(uint32_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((seed + i) % 251 + 1);
  return bytes;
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

  cardbay::ImageFile image_;
};

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

struct WindowRangeCase {
  const char* name;
  uint32_t offset;
  uint32_t length;
};

// Names the case in test listings.
void PrintTo(const WindowRangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageFileRange : public ImageFileTest,
                       public ::testing::WithParamInterface<WindowRangeCase> {};

TEST_P(ImageFileRange, WrittenBytesReadBackAndReachTheFile) {
  const WindowRangeCase& c = GetParam();
  std::vector<uint8_t> data = DistinctBytes(c.length, static_cast<uint8_t>(c.offset));
  ASSERT_TRUE(image_.WriteAt(c.offset, data.data(), c.length));

  std::vector<uint8_t> back(c.length, 0);
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, data);
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(data)) << "another descriptor sees the bytes";
  if (c.offset > 0) {
    EXPECT_EQ(OnDisk(c.offset - 1, 1), std::string(1, '\0')) << "byte before";
  }
  if (c.offset + c.length < IMAGE_SIZE) {
    EXPECT_EQ(OnDisk(c.offset + c.length, 1), std::string(1, '\0')) << "byte after";
  }

  // The pieces handed on cover the range once, in order, and none crosses a window edge.
  uint32_t next = 0;
  ASSERT_TRUE(image_.Access(c.offset, c.length, [&](uint8_t* bytes, uint32_t done, uint32_t part) {
    EXPECT_EQ(done, next);
    EXPECT_GT(part, 0u);
    EXPECT_LE((c.offset + done) % WINDOW + part, WINDOW);
    EXPECT_EQ(std::string(bytes, bytes + part), AsText(data).substr(done, part));
    next = done + part;
  }));
  EXPECT_EQ(next, c.length);

  std::vector<uint8_t> again = DistinctBytes(c.length, static_cast<uint8_t>(c.offset + 1));
  ASSERT_TRUE(image_.WriteThrough(c.offset, again.data(), c.length));
  ASSERT_TRUE(image_.ReadAt(c.offset, back.data(), c.length));
  EXPECT_EQ(back, again) << "the mapped windows see bytes written through the file";
  EXPECT_EQ(OnDisk(c.offset, c.length), AsText(again));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageFileRange,
    ::testing::Values(WindowRangeCase{"Start", 0, 100},
                      WindowRangeCase{"EndsAtAnEdge", WINDOW - 100, 100},
                      WindowRangeCase{"StartsAtAnEdge", WINDOW, 100},
                      WindowRangeCase{"AcrossAnEdge", WINDOW - 3, 7},
                      WindowRangeCase{"AcrossTwoEdges", WINDOW - 5, WINDOW + 10},
                      WindowRangeCase{"WholeWindow", 2 * WINDOW, WINDOW},
                      WindowRangeCase{"IntoTheShortLastWindow", 6 * WINDOW - 2, 4},
                      WindowRangeCase{"End", IMAGE_SIZE - 10, 10}),
    [](const ::testing::TestParamInfo<WindowRangeCase>& info) { return info.param.name; });

TEST_F(ImageFileTest, BytesOfEveryWindowStayWhenMoreWindowsAreUsedThanKept) {
  // Twice round all windows: the first round's windows are unmapped again in between.
  for (int round = 0; round < 2; ++round) {
    for (uint32_t w = 0; w < 7; ++w) {
      uint32_t offset = std::min(w * WINDOW + 123, IMAGE_SIZE - 8);
      std::vector<uint8_t> data = DistinctBytes(8, static_cast<uint8_t>(w * 2 + round));
      ASSERT_TRUE(image_.WriteAt(offset, data.data(), 8));
    }
  }
  for (uint32_t w = 0; w < 7; ++w) {
    uint32_t offset = std::min(w * WINDOW + 123, IMAGE_SIZE - 8);
    std::vector<uint8_t> expected = DistinctBytes(8, static_cast<uint8_t>(w * 2 + 1));
    std::vector<uint8_t> back(8, 0);
    ASSERT_TRUE(image_.ReadAt(offset, back.data(), 8));
    EXPECT_EQ(back, expected) << "window " << w;
    EXPECT_EQ(OnDisk(offset, 8), AsText(expected)) << "window " << w;
  }
}

TEST_F(ImageFileTest, BytesAnotherDescriptorWritesAreReadAtOnce) {
  std::vector<uint8_t> back(4, 0);
  ASSERT_TRUE(image_.ReadAt(WINDOW - 2, back.data(), 4));  // both windows now in use
  {
    std::fstream file(Path("card.img"), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(WINDOW - 2);
    file.write("\x11\x22\x33\x44", 4);
  }
  ASSERT_TRUE(image_.ReadAt(WINDOW - 2, back.data(), 4));
  EXPECT_EQ(back, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(ImageFileTest, RangesBeyondTheImageAreRefusedUntouched) {
  uint8_t byte = 0x5A;
  int pieces = 0;
  auto count = [&](uint8_t*, uint32_t, uint32_t) { ++pieces; };
  EXPECT_FALSE(image_.Access(IMAGE_SIZE - 1, 2, count));
  EXPECT_FALSE(image_.Access(0xFFFFFFFF, 2, count)) << "wraps in 32 bits";
  EXPECT_FALSE(image_.WriteAt(IMAGE_SIZE, &byte, 1));
  EXPECT_FALSE(image_.WriteThrough(IMAGE_SIZE, &byte, 1));
  EXPECT_EQ(pieces, 0);
  EXPECT_TRUE(image_.Access(IMAGE_SIZE, 0, count));
  EXPECT_EQ(pieces, 0) << "an empty range has no piece";
  EXPECT_EQ(std::filesystem::file_size(Path("card.img")), IMAGE_SIZE) << "the image never grows";
  image_.Close();
  EXPECT_FALSE(image_.ReadAt(0, &byte, 1)) << "closed";
}

}  // namespace
}  // namespace baytest
