/*
 * Zeros a card one 512-byte sector at a time and tolerates a limited share of failing sectors.
 * EraseSectors changes the drive flag, keeps its earlier value, then writes, checks for a break
 * and shows progress sector by sector. Since ShowMessageAndStop ends the run, each early exit
 * first calls FinishSectorErase, which puts the flag and cursor back, resets the socket and closes
 * the session.
 */
#include "commands/sectorerase.h"

#include "cardaccess/cardsession.h"
#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"
#include "commands/driveflag.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

namespace {

constexpr uint8_t FLAG_DURING_ERASE = 1;
constexpr uint32_t FAILED_WRITE_PAUSE_TICKS = 3;
// Of 1000 sectors, 99 earlier bad ones make 9 percent and the erase goes on; with 100 the next
// failure ends it.
constexpr uint32_t BAD_SECTOR_LIMIT_PERCENT = 10;

// A size below 512 bytes has 0 whole sectors, which reads as 100 percent instead of dividing by
// zero. The product fits in 32 bits: a 32-bit size has at most 8388607 sectors.
uint32_t PercentOf(uint32_t part, uint32_t whole) {
  return whole == 0 ? 100 : part * 100 / whole;
}

void PrintBadSectors(uint32_t badBytes, const RunContext& run) {
  if (!run.silent)
    Output->Print("%lu bad sector(s) were detected.\n", badBytes / ERASE_SECTOR_SIZE);
}

}  // namespace

void FinishSectorErase(CardSession& card, uint8_t previousFlag, const RunContext& run) {
  const uint8_t drive = card.Drive();
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(2);
  DriveFlagRequest(drive, previousFlag);
  // Also after the card was pulled: the socket is told to look again.
  ResetSocket(drive, card.Socket(), 0, run);
  card.Close();
}

void EraseSectors(CardSession& card, uint32_t size, const RunContext& run) {
  const uint8_t drive = card.Drive();
  const uint8_t previousFlag = DriveFlagRequest(drive, FLAG_DURING_ERASE);
  const uint8_t zeros[ERASE_SECTOR_SIZE] = {};
  const uint32_t totalSectors = size / ERASE_SECTOR_SIZE;
  const bool large = size >= LargeCardSize;
  uint32_t written = 0;
  uint32_t badBytes = 0;
  const auto finish = [&] { FinishSectorErase(card, previousFlag, run); };

  SetCursorShape(0);
  if (!run.silent) Output->Print("Erasing card. Please wait...");
  if (large) {
    ClearProgressLine();
  } else {
    ShowProgress(1, 0, 0, nullptr);
  }
  EnableBreakHandler();

  do {
    // The last piece may be short: 1300 bytes are written as 512, 512 and 276.
    const uint32_t n = size - written < ERASE_SECTOR_SIZE ? size - written : ERASE_SECTOR_SIZE;
    if (static_cast<uint16_t>(ZORPWriteCommonMemory(drive, written, n, zeros)) == 0) {
      WaitTicks(FAILED_WRITE_PAUSE_TICKS);
      // Removal is tested first, so a card pulled at the start is not reported as a bad sector 0.
      if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) {
        finish();
        ShowMessageAndStop(MSG_CARD_REMOVED);
      }
      if (written == 0) {
        finish();
        ShowMessageAndStop(MSG_SECTOR_0_BAD);
      }
      // Judged by the sectors found bad before this one.
      if (PercentOf(badBytes / ERASE_SECTOR_SIZE, totalSectors) >= BAD_SECTOR_LIMIT_PERCENT) {
        finish();
        PrintBadSectors(badBytes, run);
        ShowMessageAndStop(MSG_TOO_MANY_ERRORS);
      }
      badBytes += n;  // a bad sector is not tried again
    }
    if (IsBreakRequested() != 0) {
      finish();
      ShowMessageAndStop(MSG_ABORTED_BY_USER);
    }
    written += n;
    if (large) {
      ClearProgressLine();
      ShowProgress(0, written / ERASE_SECTOR_SIZE, totalSectors,
                   "%lu sectors from total %lu erased.");
    } else {
      ShowProgress(1, PercentOf(written / ERASE_SECTOR_SIZE, totalSectors), 0, nullptr);
    }
  } while (written < size);

  ClearProgressLine();
  finish();
  if (!run.silent) Output->Print("Total %lu sectors were erased.\n", totalSectors);
  if (badBytes > 0) PrintBadSectors(badBytes, run);
}
