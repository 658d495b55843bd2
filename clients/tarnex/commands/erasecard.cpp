// The /ES command: the checks and queries, then the FLASH erase or the sector erase.
#include "commands/erasecard.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/volumes.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "commands/flasherase.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

namespace {

constexpr uint32_t ERASE_SECONDS_PER_MIB = 15;
constexpr uint16_t FDISK_INDICATOR = 1;
constexpr uint32_t ERASE_SECTOR_SIZE = 512;
// From this size on the erase asks a second time and counts sectors instead of percent.
constexpr uint32_t LargeCardSize = 0x1400000;
constexpr uint8_t FLAG_DURING_ERASE = 1;
constexpr uint32_t FAILED_WRITE_PAUSE_TICKS = 3;
constexpr uint32_t BAD_SECTOR_LIMIT_PERCENT = 10;

DriveGeometryReply ReadGeometry(uint16_t socket) {
  ClientRequest packet = DriveGeometryRequest{socket}.Encode();
  SendClientRequestOrStop(TARNEX_CLIENT, packet, socket,
                          "Can't get card parameters required for erasing.\n");
  return DriveGeometryReply::Decode(packet);
}

void ConfirmLongErase(uint32_t size, const RunContext& run) {
  const uint32_t minutes = (size / 0x100000) * ERASE_SECONDS_PER_MIB / 60;
  if (!run.silent)
    Output->Print("Depending from your PC's speed Erase process can take up to %d min. of time.\n",
                  minutes);
  if (AskUser("Proceed with Erase?", "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}

uint32_t PercentOf(uint32_t part, uint32_t whole) {
  return whole == 0 ? 100 : part * 100 / whole;
}

void PrintBadSectors(uint32_t badBytes, const RunContext& run) {
  if (!run.silent)
    Output->Print("%lu bad sector(s) were detected.\n", badBytes / ERASE_SECTOR_SIZE);
}

// Every way out of EraseSectors, before an error is reported: the break handler off, the
// progress line ended, the cursor shown, the drive flag given back its earlier value, the
// socket reset and the session's volume closed.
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

// Zeros `size` bytes of the card the session holds. Failing sectors are counted as bad;
// the first sector failing, a pulled card, too many bad sectors or Ctrl+C end the run. The
// session's volume is closed on every way out.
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
    const uint32_t n = size - written < ERASE_SECTOR_SIZE ? size - written : ERASE_SECTOR_SIZE;
    if (static_cast<uint16_t>(ZORPWriteCommonMemory(drive, written, n, zeros)) == 0) {
      WaitTicks(FAILED_WRITE_PAUSE_TICKS);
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

}  // namespace

void ConfirmErase(uint16_t socket, const RunContext& run) {
  if (!run.silent)
    Output->Print("\nWARNING: ALL DATA ON THE CARD IN THE SOCKET %d WILL BE LOST!\n", socket);
  if (AskUser("Proceed with Erase?", "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}

uint8_t DriveFlagRequest(uint8_t drive, uint8_t value) {
  struct DriveFlagRequest request;
  request.driveIndex = static_cast<uint16_t>(drive - 1);
  request.value = value;
  ClientRequest packet = request.Encode();
  if (SendClientRequest(TARNEX_CLIENT, packet) != CS_SUCCESS) return 0;
  return DriveFlagReply::Decode(packet).value;
}

uint32_t SectorEraseSize(const DriveGeometryReply& geometry) {
  const uint64_t sectors =
      uint64_t{geometry.factors[0]} * geometry.factors[1] * geometry.factors[2];
  const uint64_t bytes = sectors * ERASE_SECTOR_SIZE;
  if (sectors == 0 || bytes > 0xFFFFFFFFu) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  return static_cast<uint32_t>(bytes);
}

void EraseCard(CardTarget target, uint16_t unitLimit, const RunContext& run) {
  GetClientHandle(TARNEX_CLIENT);
  CardSession card(target);
  const uint16_t socket = card.Socket();

  const IdentifyReply identify = ReadCardIdentify(socket);
  if (identify.status != 0) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  // Asked for every kind of card, although only the sector erase uses it.
  const DriveGeometryReply geometry = ReadGeometry(socket);
  if (IsCardWriteProtected(socket) != 0) ShowMessageAndStop(MSG_WRITE_PROTECTED, {socket});
  if (!run.assumeYes) ConfirmErase(socket, run);

  switch (identify.mediaType) {
    case MEDIA_FLASH:
      EraseFlashMedia(card.Drive(), socket, nullptr, unitLimit, run);
      card.LeaveToRunEnd();
      return;
    case MEDIA_SRAM:
    case MEDIA_ATA: break;
    default: ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
  }

  const uint32_t size = SectorEraseSize(geometry);
  if (!run.assumeYes && size >= LargeCardSize) ConfirmLongErase(size, run);
  EraseSectors(card, size, run);
  if (run.silent) return;
  if (geometry.indicator == FDISK_INDICATOR) {
    Output->Print("You have to use FDISK or/and FORMAT to continue using this card.\n");
  } else {
    Output->Print("You have to use FORMAT to continue using this card.\n");
  }
}
