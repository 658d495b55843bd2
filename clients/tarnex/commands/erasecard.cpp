#include "commands/erasecard.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/volumes.h"
#include "cardlibs/kelva.h"
#include "cardlibs/kelva.h"
#include "commands/eraseconfirm.h"
#include "commands/flasherase.h"
#include "commands/sectorerase.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

namespace {

constexpr uint32_t ERASE_SECONDS_PER_MIB = 15;
constexpr uint16_t FDISK_INDICATOR = 1;

IdentifyReply ReadIdentify(uint16_t socket) {
  ClientRequest packet = IdentifyRequest{socket}.Encode();
  const uint32_t code = SendClientRequest(TARNEX_CLIENT, packet);
  if (code != CS_SUCCESS)
    ReportRequestError(code, socket, "Can't get Identify Card information.\n");
  return IdentifyReply::Decode(packet);
}

DriveGeometryReply ReadGeometry(uint16_t socket) {
  ClientRequest packet = DriveGeometryRequest{socket}.Encode();
  const uint32_t code = SendClientRequest(TARNEX_CLIENT, packet);
  if (code != CS_SUCCESS)
    ReportRequestError(code, socket, "Can't get card parameters required for erasing.\n");
  return DriveGeometryReply::Decode(packet);
}

void ConfirmLongErase(uint32_t size, const RunContext& run) {
  const uint32_t minutes = (size / 0x100000) * ERASE_SECONDS_PER_MIB / 60;
  if (!run.silent)
    Output->Print("Depending from your PC's speed Erase process can take up to %d min. of time.\n",
                  minutes);
  if (AskUser("Proceed with Erase?", "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}

}  // namespace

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

  const IdentifyReply identify = ReadIdentify(socket);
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
    case MEDIA_ATA:
      break;
    default:
      ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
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
