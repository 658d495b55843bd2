// Building an FTL partition: an erase-unit header in each good unit, the unit limit,
// progress and stopping, and the refusals.
#include "bayfixture.h"

namespace baytest {
namespace {

std::vector<uint32_t> gFtlPercents;
// Above 100, so a build runs to its end unless a test lowers it.
uint32_t gFtlStopAt = 1000;

// The percentage is recorded before the decision, so the call that asks for the stop by returning
// 0 is itself in the list.
uint32_t OnFtlProgress(uint32_t percent) {
  gFtlPercents.push_back(percent);
  return percent >= gFtlStopAt ? 0 : 1;
}

// The length has to be given: the byte at index 7 is zero, and a string built from the pointer
// alone would end there. The literal is in pieces because C and F are hex digits and would
// otherwise be read as part of the escape before them.
const std::string kUnitSignature(
    "\x13\x03"
    "CIS"
    "\x46\x39\x00"
    "FTL100",
    14);

class FtlTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    // The globals outlive a test, so percentages and a stop from the one before must be cleared
    // here.
    gFtlPercents.clear();
    gFtlStopAt = 1000;
  }

  // A card of 8 erased units of 4 KiB, its volume held.
  void UseCard(const std::string& extra = "") {
    // The extra lines come last, so they are still keys of socket 0.
    UseBay("[socket 0]\nsize = 32K\nerase_block = 4K\ndrive = E\n" + extra);
    ASSERT_TRUE(Hold(DRIVE_E));
  }

  uint32_t Build(uint32_t units = 8, uint32_t unitSize = 4096, uint32_t limit = 0xFFFF) {
    return ZORPProduceFTLFormat(DRIVE_E, 0, units, unitSize, OnFtlProgress, 0, nullptr, limit);
  }

  std::string Unit(uint32_t unit, uint32_t unitSize = 4096) {
    return ReadFile("socket0.img").substr(unit * unitSize, unitSize);
  }

  static uint16_t Field16(const std::string& unit, size_t offset) {
    // Each char goes through uint8_t first; where char is signed, a byte such as 0xFF would
    // otherwise be sign-extended and spoil the upper bits.
    return static_cast<uint16_t>(static_cast<uint8_t>(unit[offset]) |
                                 (static_cast<uint8_t>(unit[offset + 1]) << 8));
  }
  static uint32_t Field32(const std::string& unit, size_t offset) {
    return Field16(unit, offset) | (static_cast<uint32_t>(Field16(unit, offset + 2)) << 16);
  }
};

TEST_F(FtlTest, EveryUnitGetsAHeader) {
  UseCard();
  ASSERT_EQ(Build(), 1u);
  for (uint32_t unit = 0; unit < 8; ++unit) {
    std::string bytes = Unit(unit);
    EXPECT_EQ(bytes.substr(0, 14), kUnitSignature) << "unit " << unit;
    EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 9) << "512-byte blocks";
    EXPECT_EQ(static_cast<uint8_t>(bytes[23]), 12) << "4 KiB units";
    EXPECT_EQ(Field16(bytes, 26), 8) << "units in the partition";
    EXPECT_EQ(Field32(bytes, 48), 68u) << "map offset";
  }
  EXPECT_EQ(Field16(Unit(0), 20), 0xFFFF) << "the first unit is the transfer unit";
  // The transfer unit takes no logical number, so numbering starts at unit 1 with 0 and ends at
  // unit 7 with 6.
  for (uint32_t unit = 1; unit < 8; ++unit) EXPECT_EQ(Field16(Unit(unit), 20), unit - 1);
  // A 4 KiB unit has 8 blocks; header and map fit the first: one control entry.
  EXPECT_EQ(Field32(Unit(1), 68), 0x30u);
  EXPECT_EQ(Field32(Unit(1), 72), 0xFFFFFFFFu) << "the other blocks are free";
  EXPECT_EQ(Field32(Unit(0), 68), 0xFFFFFFFFu) << "the transfer unit's map stays erased";
  // One of 8 units is the transfer unit and one of each unit's 8 blocks holds header and map,
  // which leaves 7 * 7 * 512 = 25088 bytes.
  EXPECT_EQ(Field32(Unit(1), 28), 7u * 7 * 512) << "formatted size: 7 data units of 7 blocks";
  EXPECT_EQ(gFtlPercents.back(), 100u);
}

TEST_F(FtlTest, HeaderIsProgrammedIntoWhatTheUnitHolds) {
  // The image must exist before the bay is set up, so that the card starts with every bit already
  // 0 and no header byte can be raised.
  WriteFile("socket0.img", std::string(32768, '\0'));
  UseCard();
  ASSERT_EQ(Build(), 1u);
  EXPECT_EQ(Unit(3), std::string(4096, '\0')) << "programming only clears bits";
}

TEST_F(FtlTest, UnitLimitFormatsTheFirstUnits) {
  UseCard();
  ASSERT_EQ(Build(8, 4096, 3), 1u);
  EXPECT_EQ(Field16(Unit(2), 26), 3);
  // Unit 3 is the first one past the limit of 3, so it must still be erased.
  EXPECT_EQ(Unit(3), std::string(4096, '\xFF'));
}

TEST_F(FtlTest, BadUnitsAreLeftOutOfTheNumbering) {
  UseCard("bad_blocks = 0 3\n");
  ASSERT_EQ(Build(), 1u);
  EXPECT_EQ(Unit(0), std::string(4096, '\xFF'));
  EXPECT_EQ(Unit(3), std::string(4096, '\xFF'));
  EXPECT_EQ(Field16(Unit(1), 20), 0xFFFF);
  EXPECT_EQ(Field16(Unit(2), 20), 0);
  // Units 0 and 3 are bad, so unit 1 becomes the transfer unit, unit 2 gets number 0 and unit 4
  // follows with 1.
  EXPECT_EQ(Field16(Unit(4), 20), 1);
}

TEST_F(FtlTest, StopsWhenTheProgressCallbackSaysSo) {
  UseCard();
  gFtlStopAt = 50;
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(gFtlPercents.back(), 50u);
  EXPECT_EQ(Unit(4), std::string(4096, '\xFF')) << "nothing after the stop";
}

struct FtlRefusal {
  const char* name;
  const char* extra;
  uint32_t units;
  uint32_t unitSize;
};

// Names the case in test listings.
void PrintTo(const FtlRefusal& c, std::ostream* os) {
  *os << c.name;
}

class FtlRefused : public FtlTest, public ::testing::WithParamInterface<FtlRefusal> {};

TEST_P(FtlRefused, NothingIsWritten) {
  const FtlRefusal& c = GetParam();
  UseCard(c.extra);
  EXPECT_EQ(Build(c.units, c.unitSize), 0u);
  // The whole image is compared, so a refusal that comes after a first header was written would
  // show.
  EXPECT_EQ(ReadFile("socket0.img"), std::string(32768, '\xFF'));
}

// Each row breaks one condition. Seven bad blocks leave only unit 7 good, 9 units need 36864 bytes
// of a 32768-byte card, and 256 is a power of two but smaller than a 512-byte block.
INSTANTIATE_TEST_SUITE_P(
    Table, FtlRefused,
    ::testing::Values(FtlRefusal{"FtlFails", "ftl_fails = yes\n", 8, 4096},
                      FtlRefusal{"WriteProtected", "write_protect = yes\n", 8, 4096},
                      FtlRefusal{"FewerThanTwoGoodUnits", "bad_blocks = 0 1 2 3 4 5 6\n", 8, 4096},
                      FtlRefusal{"UnitsBeyondTheCard", "", 9, 4096},
                      FtlRefusal{"UnitSizeNotAPowerOfTwo", "", 8, 4000},
                      FtlRefusal{"UnitSizeBelowABlock", "", 8, 256},
                      FtlRefusal{"NoUnits", "", 0, 4096}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtlTest, NeedsAFlashCardHeld) {
  UseBay(
      "[socket 0]\ncard = sram\nsize = 32K\ndrive = E\n[socket 1]\nimage = f.img\n"
      "size = 32K\nerase_block = 4K\ndrive = F\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  EXPECT_EQ(Build(), 0u);
  // Socket 1 does hold a flash card with room for 8 units, so the missing hold is what this call
  // is refused for; the call before it had the hold but an SRAM card.
  EXPECT_EQ(ZORPProduceFTLFormat(6, 0, 8, 4096, nullptr, 0, nullptr, 0xFFFF), 0u) << "F: not held";
}

}  // namespace
}  // namespace baytest
