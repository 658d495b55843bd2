// The callbacks the FLASH erase and the FTL build hand to the library, and the drive flag
// request of the sector erase.
#include "commands/erasecard.h"
#include "commands/flasherase.h"
#include "erasefixture.h"

namespace erasetest {
namespace {

TEST(BadBlockCallback, AppendsInTheOrderReportedAndAlwaysGoesOn) {
  BadBlockList list;
  EXPECT_EQ(list.Count(), 0u);
  const uint32_t reported[] = {7, 2, 0x12345678, 2};
  for (uint32_t block : reported) EXPECT_EQ(OnBadEraseBlock(block, &list), 1u);
  ASSERT_EQ(list.Count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list.At(i), reported[i]);
  // Without a list the block is dropped and the erase still goes on.
  EXPECT_EQ(OnBadEraseBlock(9, nullptr), 1u);
}

class ProgressCallback : public EraseTest {};

TEST_F(ProgressCallback, ShowsThePercentInPlaceAndStopsOnceBreakIsRequested) {
  EXPECT_EQ(OnEraseProgress(7), 1u);
  EXPECT_EQ(OnEraseProgress(100), 1u);
  BreakRequested = 1;
  EXPECT_EQ(OnEraseProgress(100), 0u);
  EXPECT_EQ(console.Raw(), Percent(7) + Percent(100) + Percent(100));
}

TEST_F(ProgressCallback, SilentShowsNothingButStillStops) {
  SilentRun(true);
  EXPECT_EQ(OnEraseProgress(50), 1u);
  BreakRequested = 1;
  EXPECT_EQ(OnEraseProgress(60), 0u);
  EXPECT_EQ(console.Raw(), "");
}

class DriveFlag : public EraseTest {};

TEST_F(DriveFlag, AnswersTheValueTheClientHeldSoItCanBeSentBack) {
  UseCard("sram", {}, "", 4096);
  EXPECT_EQ(DriveFlagRequest(DRIVE_E, 1), 0);
  EXPECT_EQ(DriveFlagRequest(DRIVE_E, 0x5A), 1);
  EXPECT_EQ(DriveFlagRequest(DRIVE_E, 0), 0x5A);
  EXPECT_EQ(Calls("DoCS").back(),
            "DoCS(GetClientInfo, handle=0x0A01, length=9, subfunction=0xAA) = 0x0000");
}

TEST_F(DriveFlag, FailedRequestAnswersZeroWithoutAReport) {
  const char* faults[] = {"fail_request = AA=1E\n", "fail_request = AA=05\n"};
  for (const char* fault : faults) {
    UseBay(std::string("[services]\nsockets = 1\n") + fault +
           "\n[socket 0]\ncard = sram\nimage = socket0.img\nsize = 4K\ndrive = E\n");
    uint8_t answer = 0xEE;
    EXPECT_EQ(EndStatusOf([&] { answer = DriveFlagRequest(DRIVE_E, 1); }), RETURNED) << fault;
    EXPECT_EQ(answer, 0) << fault;
  }
  // A drive that no socket has.
  EXPECT_EQ(DriveFlagRequest(26, 1), 0);
  EXPECT_EQ(console.Raw(), "");
}

}  // namespace
}  // namespace erasetest
