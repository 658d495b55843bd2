/*
 * Turns a FLASH card into an empty FFS2 volume in a fixed order: session, checks, question, erase,
 * geometry test, volume write, socket reset. A failure up to the geometry test ends the run, so
 * the write starts only on an erased card whose sizes fit. A failed write is reported without
 * stopping, and the session is then closed as usual.
 */
#include "commands/ffs2format.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/clientrequest.h"
#include "cardaccess/volumes.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "commands/cardmedia.h"
#include "commands/erasecard.h"
#include "commands/flasherase.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"
#include "ffs2/ffs2.h"

namespace {

constexpr uint32_t FAILURE_PAUSE_TICKS = 3;

void RequireFlashCard(uint16_t socket) {
  const IdentifyReply reply = ReadCardIdentify(socket);
  // Tested before the media type, so that a failed request is not reported as an unsupported card.
  if (reply.status != 0) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  if (reply.mediaType != MEDIA_FLASH) ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
}

// Reports a single cause: a removed card is tested first, then a break, and the plain format
// failure is what remains.
void ReportFailedFormat(uint8_t drive, uint16_t socket, const RunContext& run) {
  WaitTicks(FAILURE_PAUSE_TICKS);
  if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) {
    ShowMessage(MSG_CARD_REMOVED);
  } else if (IsBreakRequested() != 0) {
    ShowMessage(MSG_ABORTED_BY_USER);
  } else {
    ShowMessage(MSG_FFS2_FORMAT_FAILED, {socket});
  }
  ResetSocket(drive, socket, 0, run);
}

}  // namespace

void FormatFfs2Card(const Ffs2FormatOptions& options, const RunContext& run) {
  GetClientHandle(TARNEX_CLIENT);
  CardSession card(options.target);
  const uint8_t drive = card.Drive();
  const uint16_t socket = card.Socket();
  RequireFlashCard(socket);
  if (IsCardWriteProtected(socket) != 0) ShowMessageAndStop(MSG_WRITE_PROTECTED, {socket});
  if (!run.assumeYes) ConfirmErase(socket, run);

  // With null for the list, EraseFlashMedia counts bad blocks in a list of its own and frees it on
  // return.
  EraseFlashMedia(drive, socket, nullptr, options.unitLimit, run);
  uint32_t mediaSize = 0;
  uint32_t blockSize = 0;
  QueryFlashMediaParameters(drive, &mediaSize, &blockSize);
  // Blocks too small for block 0's structures, or too many to number, would make the
  // structures overlap or the numbers repeat.
  if (!ffs2::Ffs2GeometryFits(mediaSize, blockSize)) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);

  SetCursorShape(0);
  if (!run.silent) Output->Print("Flash File System II format in progress...");
  ShowProgress(1, 0, 0, nullptr);
  EnableBreakHandler();
  CardMedia media(drive);
  // Nonzero means success; 0 leads to ReportFailedFormat once the console is restored.
  const uint16_t written = ffs2::WriteEmptyVolume(media, mediaSize, blockSize);
  ClearProgressLine();
  if (written != 0) {
    ResetSocket(drive, socket, 0, run);
    if (!run.silent) Output->Print("Flash File System II card is ready.\n");
  }
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(2);
  if (written == 0) ReportFailedFormat(drive, socket, run);
  // Closed last, after the socket reset that both outcomes make.
  card.Close();
}
