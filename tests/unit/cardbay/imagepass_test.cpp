// One pass over the image in order: the bytes asked for either way, whole stretches read
// in order up to each read when asked to, no page kept, and a file shortened meanwhile.
#include <filesystem>

#include "bayfixture.h"
#include "imagefile.h"
#include "imagepass.h"

namespace baytest {
namespace {

using cardbay::ImageFile;
using cardbay::ImagePass;
constexpr uint32_t PASS_STRETCH = ImagePass::kStretch;
constexpr uint32_t PASS_BLOCK = 64 * 1024;
// Two and a half stretches: the last one short.
constexpr uint32_t PASS_IMAGE_SIZE = 2 * PASS_STRETCH + PASS_STRETCH / 2;

class ImagePassTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    std::string error;
    ASSERT_TRUE(image_.OpenOrCreate(Path("card.img"), PASS_IMAGE_SIZE, 0x00, &error)) << error;
    std::vector<uint8_t> bytes(PASS_IMAGE_SIZE);
    for (uint32_t i = 0; i < PASS_IMAGE_SIZE; ++i)
      bytes[i] = static_cast<uint8_t>(i * 13 % 251 + 1);
    ASSERT_TRUE(image_.WriteAt(0, bytes.data(), PASS_IMAGE_SIZE));
    ASSERT_TRUE(image_.Lock());
  }
  void TearDown() override {
    image_.Close();
    BayTest::TearDown();
  }
  // The byte the image holds at `offset`.
  static uint8_t At(uint32_t offset) { return static_cast<uint8_t>(offset * 13 % 251 + 1); }

  ImageFile image_;
};

class ImagePassOrder : public ImagePassTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImagePassOrder, ReadsGiveTheImagesBytesAndKeepNoPage) {
  const bool inOrder = GetParam();
  ImagePass pass(image_, inOrder);
  // The ends of the blocks in order, then the start of the last block read: behind the
  // bytes read in order.
  for (uint32_t end = PASS_BLOCK; end <= PASS_IMAGE_SIZE; end += PASS_BLOCK) {
    uint8_t trailer[14];
    ASSERT_TRUE(pass.Read(end - 14, trailer, 14)) << end;
    for (uint32_t i = 0; i < 14; ++i) ASSERT_EQ(trailer[i], At(end - 14 + i)) << end;
    uint64_t expected =
        inOrder ? std::min<uint64_t>((end + PASS_STRETCH - 1) / PASS_STRETCH * PASS_STRETCH,
                                     PASS_IMAGE_SIZE)
                : 0;
    EXPECT_EQ(pass.ReadInOrder(), expected) << "after the block ending at " << end;
  }
  uint8_t start[4];
  ASSERT_TRUE(pass.Read(PASS_IMAGE_SIZE - PASS_BLOCK, start, 4));
  EXPECT_EQ(start[3], At(PASS_IMAGE_SIZE - PASS_BLOCK + 3));
  EXPECT_EQ(image_.PagesKept(), 0u);
  EXPECT_FALSE(pass.Read(PASS_IMAGE_SIZE - 2, start, 4)) << "beyond the image";
}

INSTANTIATE_TEST_SUITE_P(Table, ImagePassOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("InOrder") : std::string("OwnBytesOnly");
                         });

TEST_F(ImagePassTest, AFileShortenedMeanwhileFailsTheReadsBeyondItsEndOnly) {
  ImagePass pass(image_, true);
  std::filesystem::resize_file(Path("card.img"), PASS_STRETCH + PASS_BLOCK);
  uint8_t bytes[14];
  ASSERT_TRUE(pass.Read(PASS_BLOCK - 14, bytes, 14));
  EXPECT_EQ(bytes[0], At(PASS_BLOCK - 14));
  EXPECT_FALSE(pass.Read(PASS_STRETCH + 2 * PASS_BLOCK - 14, bytes, 14)) << "beyond the new end";
  EXPECT_TRUE(pass.Read(PASS_STRETCH + PASS_BLOCK - 14, bytes, 14)) << "before it, read alone";
  EXPECT_EQ(bytes[13], At(PASS_STRETCH + PASS_BLOCK - 1));
  EXPECT_EQ(std::filesystem::file_size(Path("card.img")), PASS_STRETCH + PASS_BLOCK)
      << "never grows";
}

}  // namespace
}  // namespace baytest
