// Erasing a FLASH card: blocks set to 0xFF, bad blocks reported while the erase goes on,
// the unit limit, stopping on request, and the erase failure knob.
#include "bayfixture.h"

namespace baytest {
namespace {

// Global because the progress callback receives only the percentage and no pointer of the
// caller's, unlike OnBadBlock.
std::vector<uint32_t> gPercents;
uint32_t gStopAtPercent = 1000;  // the progress callback answers 0 from this percentage on

// The list is the &bad_ that Erase passes along; 1 lets the erase go on.
uint32_t OnBadBlock(uint32_t block, void* list) {
  static_cast<std::vector<uint32_t>*>(list)->push_back(block);
  return 1;
}

// Records first and decides afterwards, so the percentage that stops an erase is recorded too. The
// default limit of 1000 is never reached.
uint32_t OnProgress(uint32_t percent) {
  gPercents.push_back(percent);
  return percent >= gStopAtPercent ? 0 : 1;
}

// Resets the callbacks' globals before each test, since they outlive the fixture.
class EraseTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    gPercents.clear();
    gStopAtPercent = 1000;
  }

  // A card of 8 blocks of 1 KiB written to 0x00 all over, its volume held.
  void UseWrittenCard(const std::string& extra) {
    // Written before the bay loads, which keeps an existing image; its 8192 bytes must match size
    // = 8K.
    WriteFile("socket0.img", std::string(8192, '\0'));
    UseBay("[socket 0]\nsize = 8K\nerase_block = 1K\ndrive = E\n" + extra);
    ASSERT_TRUE(Hold(DRIVE_E));
  }

  // The result is 0xFFFF for a finished erase, or the number of the block where it stopped.
  uint32_t Erase(uint32_t unitLimit = 0xFFFF) {
    return ZORPEraseFlashCard(DRIVE_E, OnBadBlock, OnProgress, 0, &bad_, unitLimit);
  }

  // 'E' for an erased block, '0' for one still written.
  std::string Blocks() {
    // '?' marks a block that is neither fully erased nor untouched, so a partial erase shows up in
    // the comparison.
    std::string image = ReadFile("socket0.img"), blocks;
    for (size_t b = 0; b < image.size() / 1024; ++b) {
      std::string block = image.substr(b * 1024, 1024);
      blocks += block == std::string(1024, '\xFF') ? 'E'
                : block == std::string(1024, '\0') ? '0'
                                                   : '?';
    }
    return blocks;
  }

  std::vector<uint32_t> bad_;
};

// The percentage is rounded down after each block: 1 of 8 is 12.5 and gives 12, 3 of 8 gives 37.
TEST_F(EraseTest, WholeCardIsErasedWithProgressUpTo100) {
  UseWrittenCard("");
  EXPECT_EQ(Erase(), 0xFFFFu);
  EXPECT_EQ(Blocks(), "EEEEEEEE");
  EXPECT_TRUE(bad_.empty());
  EXPECT_EQ(gPercents, (std::vector<uint32_t>{12, 25, 37, 50, 62, 75, 87, 100}));
}

// With 256 blocks a step is about 0.39 percent, so no percentage is skipped and many blocks repeat
// the last one. The first block gives 0 and is not reported, which leaves exactly 1 to 100.
TEST_F(EraseTest, ProgressIsReportedOnlyWhenThePercentageChanges) {
  WriteFile("socket0.img", std::string(256 * 512, '\0'));
  UseBay("[socket 0]\nsize = 128K\nerase_block = 512\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  EXPECT_EQ(Erase(), 0xFFFFu);
  ASSERT_EQ(gPercents.size(), 100u);
  for (size_t i = 0; i < gPercents.size(); ++i) EXPECT_EQ(gPercents[i], i + 1);
}

// The bay file lists 5 before 2, but reports come in the order in which the erase meets the
// blocks.
TEST_F(EraseTest, BadBlocksAreReportedAndKeptWhileTheEraseGoesOn) {
  UseWrittenCard("bad_blocks = 5 2\n");
  EXPECT_EQ(Erase(), 0xFFFFu);
  EXPECT_EQ(bad_, (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(Blocks(), "EE0EE0EE");
}

// A limit of 3 covers blocks 0 to 2: block 1 is reported, block 6 is not reached, and 100 percent
// refers to the limit rather than the card.
TEST_F(EraseTest, UnitLimitErasesOnlyTheFirstUnits) {
  UseWrittenCard("bad_blocks = 1 6\n");
  EXPECT_EQ(Erase(3), 0xFFFFu);
  EXPECT_EQ(Blocks(), "E0E00000");
  EXPECT_EQ(bad_, std::vector<uint32_t>{1});
  EXPECT_EQ(gPercents.back(), 100u);
  EXPECT_EQ(Erase(0), 0xFFFFu) << "nothing to erase is done at once";
  EXPECT_EQ(Erase(0x12345), 0xFFFFu) << "the limit is 16 bits wide: 0x2345 covers the card";
  EXPECT_EQ(Blocks(), "E0EEEE0E") << "bad blocks keep what they held";
}

// 37 is reported after the third block, so blocks 0 to 2 are erased and 3 is returned.
TEST_F(EraseTest, StopsWhenTheProgressCallbackSaysSo) {
  UseWrittenCard("");
  gStopAtPercent = 37;
  EXPECT_EQ(Erase(), 3u) << "stopped before block 3";
  EXPECT_EQ(Blocks(), "EEE00000");
}

// A bad block is skipped and reported, but a failing one ends the erase: block 4 stays written and
// bad block 6 is never reported.
TEST_F(EraseTest, FailingBlockStopsTheEraseAndIsReturned) {
  UseWrittenCard("erase_fails_at = 4\nbad_blocks = 1 6\n");
  EXPECT_EQ(Erase(), 4u);
  EXPECT_EQ(Blocks(), "E0EE0000");
  EXPECT_EQ(bad_, std::vector<uint32_t>{1});
}

TEST_F(EraseTest, WriteFaultsDoNotConcernTheErase) {
  UseWrittenCard("write_fails_at = 0\nremoved_after = 1\n");
  EXPECT_EQ(Erase(), 0xFFFFu);
  EXPECT_EQ(Blocks(), "EEEEEEEE");
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 0u) << "an erase is no memory transfer";
}

// With null callbacks the bad block is still skipped and the erase still runs to its end.
TEST_F(EraseTest, NoCallbacksAreNeeded) {
  UseWrittenCard("bad_blocks = 3\n");
  EXPECT_EQ(ZORPEraseFlashCard(DRIVE_E, nullptr, nullptr, 0, nullptr, 0xFFFF), 0xFFFFu);
  EXPECT_EQ(Blocks(), "EEE0EEEE");
}

// A bay whose card must not be erased; hold says whether the volume is opened and locked first.
struct RefusedCase {
  const char* name;
  const char* bay;
  bool hold;
};

// Names the case in test listings.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class EraseRefused : public EraseTest, public ::testing::WithParamInterface<RefusedCase> {};

// Only "not finished" is required of the result; the proof is that the whole image still holds
// zeros.
TEST_P(EraseRefused, NothingIsErased) {
  WriteFile("socket0.img", std::string(8192, '\0'));
  UseBay(GetParam().bay);
  if (GetParam().hold) {
    ASSERT_TRUE(Hold(DRIVE_E));
  }
  EXPECT_NE(Erase(), 0xFFFFu);
  EXPECT_EQ(ReadFile("socket0.img"), std::string(8192, '\0'));
}

// NotHeld is the erasable card of the tests above without the lock. The other rows hold the
// volume, so there the refusal comes from the card's kind, its write protection or its zero block
// size.
INSTANTIATE_TEST_SUITE_P(
    Table, EraseRefused,
    ::testing::Values(
        RefusedCase{"NotHeld", "[socket 0]\nsize = 8K\nerase_block = 1K\ndrive = E\n", false},
        RefusedCase{"Sram", "[socket 0]\ncard = sram\nsize = 8K\ndrive = E\n", true},
        RefusedCase{"Ata", "[socket 0]\ncard = ata\nsize = 8K\ndrive = E\n", true},
        RefusedCase{"WriteProtected",
                    "[socket 0]\nsize = 8K\nerase_block = 1K\ndrive = E\nwrite_protect = yes\n",
                    true},
        RefusedCase{"EraseBlockZero", "[socket 0]\nsize = 8K\nerase_block = 0\ndrive = E\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace baytest
