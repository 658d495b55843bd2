/*
 * Erases a flash card and writes an empty volume onto it. FormatFfs2Card opens the volume, then
 * checks the card type, the write protection and the user's consent, all before the erase, because
 * nothing on the card survives it. The geometry is checked next, and WriteEmptyVolume then writes
 * the structures while the break handler is enabled. Results here count nonzero as success, and a
 * failed write is reported only after the console has been put back in order.
 */
#include "ffs2/ffs2format.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/clientrequest.h"
#include "cardaccess/kelva.h"
#include "cardaccess/volumes.h"
#include "cardaccess/zorp.h"
#include "commands/eraseconfirm.h"
#include "commands/flasherase.h"
#include "console/interaction.h"
#include "console/outputstream.h"
#include "ffs2/allocationentry.h"
#include "ffs2/blocktrailer.h"
#include "ffs2/bootrecord.h"
#include "ffs2/directoryentry.h"
#include "ffs2/ffs2messages.h"
#include "ffs2/formatwriters.h"

namespace {

// Goes to both the trailers and the boot record, so the two agree on how many blocks are spare.
constexpr uint16_t SPARE_BLOCKS = 1;
constexpr uint32_t FAILURE_PAUSE_TICKS = 3;
// Block 0 holds the boot record, the root entry, their two allocation entries and the
// trailer.
constexpr uint32_t SMALLEST_BLOCK =
    BootRecord::SIZE + DirectoryEntry::SIZE + 2 * AllocationEntry::SIZE + BlockTrailer::SIZE;
constexpr uint32_t MOST_BLOCKS = 0xFFFF;

bool Silent() {
  return Settings.SilentMode != 0;
}

void RequireFlashCard(uint16_t socket) {
  ClientRequest packet = IdentifyRequest{socket}.Encode();
  const uint32_t code = SendClientRequest(TARNEX_CLIENT, packet);
  if (code != CS_SUCCESS)
    ReportRequestError(code, socket, "Can't get Identify Card information.\n");
  const IdentifyReply reply = IdentifyReply::Decode(packet);
  if (reply.status != 0) ShowMessageAndStop(MSG_FFS2_NO_DRIVE_PARAMETERS);
  if (reply.mediaType != MEDIA_FLASH) ShowMessageAndStop(MSG_FFS2_NOT_SUPPORTED, {socket});
}

uint16_t WriteEmptyVolume(uint8_t drive, uint32_t mediaSize, uint32_t blockSize) {
  // Integer division leaves a partial block at the end unused: 1,000,000 bytes in blocks of 65,536
  // give 15 blocks.
  const uint32_t blockCount = mediaSize / blockSize;
  uint32_t offset = 0;
  // The order matters: the boot record goes in at offset 0 and moves the offset on, and the root
  // entry is placed where it then points. A failed write skips the rest.
  return WriteBlockTrailers(drive, SPARE_BLOCKS, blockSize, blockCount) &&
         WriteBootRecord(drive, SPARE_BLOCKS, blockSize, blockCount, &offset) &&
         WriteRootDirectory(drive, blockSize, &offset);
}

void ReportFailedFormat(uint8_t drive, uint16_t socket) {
  WaitTicks(FAILURE_PAUSE_TICKS);
  // Removal is tested before a break, so a card pulled out during an aborted format is reported as
  // removed.
  if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) {
    ShowMessage(MSG_FFS2_CARD_REMOVED);
  } else if (IsBreakRequested() != 0) {
    ShowMessage(MSG_FFS2_ABORTED);
  } else {
    ShowMessage(MSG_FFS2_FORMAT_FAILED, {socket});
  }
  ResetSocket(drive, socket, 0);
}

}  // namespace

bool Ffs2GeometryFits(uint32_t mediaSize, uint32_t blockSize) {
  // Comes before the division, so a block size of 0 is turned away here.
  if (blockSize < SMALLEST_BLOCK) return false;
  const uint32_t blockCount = mediaSize / blockSize;
  return blockCount >= 1 && blockCount <= MOST_BLOCKS;
}

void FormatFfs2Card(CardTarget target, uint16_t assumeYes) {
  GetClientHandle(TARNEX_CLIENT);
  const uint8_t drive = OpenCardVolume(&target);
  const uint16_t socket = target;  // a drive letter has been resolved to its socket
  RequireFlashCard(socket);
  if (IsCardWriteProtected(socket) != 0) ShowMessageAndStop(MSG_FFS2_WRITE_PROTECTED, {socket});
  if (assumeYes == 0) ConfirmErase(socket);

  EraseFlashMedia(drive, socket, nullptr);
  uint32_t mediaSize = 0;
  uint32_t blockSize = 0;
  QueryFlashMediaParameters(drive, target, &mediaSize, &blockSize);
  // Blocks too small for block 0's structures, or too many to number, would make the
  // structures overlap or the numbers repeat.
  if (!Ffs2GeometryFits(mediaSize, blockSize)) ShowMessageAndStop(MSG_FFS2_NO_DRIVE_PARAMETERS);

  SetCursorShape(0);
  if (!Silent()) Output->Print("Flash File System II format in progress...");
  ShowProgress(1, 0, 0, nullptr);
  EnableBreakHandler();
  const uint16_t written = WriteEmptyVolume(drive, mediaSize, blockSize);
  ClearProgressLine();
  if (written != 0) {
    // Each outcome resets the socket once: here on success, in ReportFailedFormat otherwise.
    ResetSocket(drive, socket, 0);
    if (!Silent()) Output->Print("Flash File System II card is ready.\n");
  }
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(2);
  // Reported before the volume is closed, because the removal test and the reset still use the
  // drive.
  if (written == 0) ReportFailedFormat(drive, socket);
  ZORPCloseTARNEXVolume(drive);
}
