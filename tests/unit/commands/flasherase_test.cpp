// The FLASH erase shared by the erase, FTL format and FFS2 format commands: the library's
// bad blocks, the unit limit, the reset after it, and the ways the erase stops.
#include "commands/flasherase.h"
#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"
#include "commands/erasecard.h"
#include "erasefixture.h"

namespace erasetest {
namespace {

constexpr uint32_t BLOCK = 1024;
constexpr uint32_t FOUR_BLOCKS = 4 * BLOCK;

class FlashErase : public EraseTest {
 protected:
  // Socket 0: a FLASH card of four 1 KiB erase blocks, every byte programmed to 0x00.
  void UseFlash(const std::string& extra) {
    UseCard("flash", Bytes(FOUR_BLOCKS, 0x00), "erase_block = 1K\n" + extra);
  }

  // Runs the erase on the volume as the commands open it; the status it ended with.
  int EraseOpenCard(BadBlockList* list, bool pullCardFirst = false) {
    const OpenedVolume opened = OpenTargetVolume(SOCKET_0);
    const uint8_t drive = opened.drive;
    if (pullCardFirst) {
      uint8_t byte = 0;
      ZORPReadCommonMemory(drive, 0, 1, &byte);  // the transfer after which it is pulled
    }
    console.Clear();
    return EndStatusOf([&] { EraseFlashMedia(drive, opened.socket, list, unitLimit, Context()); });
  }
};

TEST_F(FlashErase, BadBlocksKeepTheirDataAndAreHandedToTheCallersList) {
  // Blocks 0 and 2 erased, 1 and 3 as they were.
  const Bytes evenBlocksErased =
      Filled(Filled(Bytes(FOUR_BLOCKS, 0x00), 0, BLOCK, 0xFF), 2 * BLOCK, 3 * BLOCK, 0xFF);
  const struct {
    uint16_t unitLimit;
    std::vector<uint32_t> reported;
    Bytes after;
    std::string progress;
    const char* eraseCall;
  } table[] = {
      {0xFFFF,
       {1, 3},
       evenBlocksErased,
       Percent(25) + Percent(50) + Percent(75) + Percent(100),
       "ZORPEraseFlashCard(drive=5, unit_limit=0xFFFF) = 0xFFFF"},
      // Only the first three units: block 3 is neither erased nor reported.
      {3,
       {1},
       evenBlocksErased,
       Percent(33) + Percent(66) + Percent(100),
       "ZORPEraseFlashCard(drive=5, unit_limit=0x0003) = 0xFFFF"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.unitLimit);
    UseFlash("bad_blocks = 3 1\n");
    unitLimit = row.unitLimit;
    BadBlockList list;
    EXPECT_EQ(EraseOpenCard(&list), RETURNED);
    ASSERT_EQ(list.Count(), row.reported.size());
    for (uint32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.At(i), row.reported[i]);
    EXPECT_EQ(Image(), row.after);
    EXPECT_EQ(Shown(), ERASING + row.progress + CLEARED + CountdownShown(5) + ResetShown(0) +
                           std::to_string(row.reported.size()) +
                           " bad erase block(s) were detected.\n\nCard in the socket 0 was "
                           "erased.\n");
    EXPECT_EQ(Calls("ZORPEraseFlashCard"), std::vector<std::string>{row.eraseCall});
    // The volume stays with the caller.
    EXPECT_TRUE(Calls("ZORPCloseTARNEXVolume").empty());
    EXPECT_FALSE(ImageLockFree());
    ZORPCloseTARNEXVolumes();
  }
}

TEST_F(FlashErase, PulledCardIsReportedWithoutAReset) {
  UseFlash("removed_after = 1\n");
  EXPECT_EQ(EraseOpenCard(nullptr, true), 35);
  EXPECT_EQ(Shown(), ERASING + CLEARED + ErrorShown("Card has been removed!\n"));
  EXPECT_TRUE(Calls("ZORPForceMediaChange").empty());
  EXPECT_EQ(Image(), Bytes(FOUR_BLOCKS, 0x00));
}

TEST_F(FlashErase, BreakStopsTheEraseAndTheSocketIsStillReset) {
  UseFlash("");
  BreakRequested = 1;  // pressed before the first block was done
  BadBlockList list;
  EXPECT_EQ(EraseOpenCard(&list), 41);
  EXPECT_EQ(Shown(), ERASING + Percent(25) + CLEARED + CountdownShown(5) + ResetShown(0) +
                         ErrorShown("Operation aborted by user.\n"));
  EXPECT_EQ(Image(), Filled(Bytes(FOUR_BLOCKS, 0x00), 0, BLOCK, 0xFF));
  EXPECT_EQ(Calls("ZORPForceMediaChange").size(), 1u);
}

TEST_F(FlashErase, EraseBlocksOfZeroBytesAreRefusedBeforeTheErase) {
  UseCard("flash", Bytes(FOUR_BLOCKS, 0x00), "erase_block = 0\n");
  EXPECT_EQ(EndStatusOf([&] { EraseCard(SOCKET_0, unitLimit, Context(ASSUME_YES)); }), 30);
  EXPECT_EQ(Shown(), ErrorShown("Unable to retrieve drive parameters\n"));
  EXPECT_TRUE(Calls("ZORPEraseFlashCard").empty());
  EXPECT_EQ(Image(), Bytes(FOUR_BLOCKS, 0x00));
}

}  // namespace
}  // namespace erasetest
