// The /TL command: the checks, the erase, the FTL build, the resets and the FORMAT run.
#include "commands/ftlformat.h"

#include <cstdio>
#include <memory>
#include <new>

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/clientrequest.h"
#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"
#include "commands/erasecard.h"
#include "commands/flasherase.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"
#include "host/commandinterpreter.h"

namespace {

constexpr uint16_t MEDIA_TYPE_UNKNOWN = 0xFFFF;
// Blocks that must remain after the bad ones are taken off.
constexpr uint32_t MINIMUM_GOOD_BLOCKS = 2;
constexpr int RESET_ATTEMPTS = 3;
constexpr uint32_t FAILURE_PAUSE_TICKS = 3;

// Resets the socket until the driver confirms it, at most three times; the last result.
uint16_t ResetAfterBuild(uint8_t drive, uint16_t socket, const RunContext& run) {
  uint16_t result = 0;
  // A reset result of 0 means not confirmed and leads to another attempt; the first nonzero result
  // ends the loop.
  for (int attempt = 0; attempt < RESET_ATTEMPTS && result == 0; ++attempt)
    result = ResetSocket(drive, socket, 0, run);
  return result;
}

// Changes only the letters a to z, whatever the locale.
char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NamesNoFileSystem(const char* fileSystem) {
  const char NONE[] = "NONE";
  if (fileSystem == nullptr) return false;
  size_t i = 0;
  for (; NONE[i] != '\0'; ++i) {
    // A short name fails at its own terminator, so nothing behind it is read: "NON" differs at i =
    // 3.
    if (UpperCase(fileSystem[i]) != NONE[i]) return false;
  }
  // After four matching letters the name must end: "none" gives true, "NONE2" gives false.
  return fileSystem[i] == '\0';
}

std::string FormatCommandLine(uint8_t drive) {
  // Room to spare: "FORMAT E:" takes 10 bytes with its terminator.
  char line[16];
  std::snprintf(line, sizeof line, "%s %c:", "FORMAT", static_cast<char>('A' + drive - 1));
  return line;
}

void FtlFormat(const FtlFormatOptions& options, const RunContext& run) {
  const bool runFormat = !NamesNoFileSystem(options.fileSystem);
  GetClientHandle(TARNEX_CLIENT);
  CardSession card(options.target);
  const uint8_t drive = card.Drive();
  const uint16_t socket = card.Socket();

  const uint16_t type = static_cast<uint16_t>(ZORPGetCardMediaType(drive));
  // The unknown type also differs from MEDIA_FLASH, so it has to be tested first to get its own
  // message.
  if (type == MEDIA_TYPE_UNKNOWN) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  if (type != MEDIA_FLASH) ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
  if (IsCardWriteProtected(socket) != 0) ShowMessageAndStop(MSG_WRITE_PROTECTED, {socket});
  if (!run.assumeYes && !options.skipErase) ConfirmErase(socket, run);

  uint32_t mediaSize = 0;
  // Starts at 1, not 0: if the query leaves both values untouched, the division below stays valid
  // and gives 0 blocks, which the good-block check refuses.
  uint32_t blockSize = 1;
  QueryFlashMediaParameters(drive, &mediaSize, &blockSize);
  // Erase blocks of 0 bytes cannot be counted: refused before anything is written.
  if (blockSize == 0) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  // Made even when the erase is skipped, because its count is read below; it is then empty and
  // counts 0.
  std::unique_ptr<BadBlockList> badBlocks(new (std::nothrow) BadBlockList);
  if (!badBlocks) ShowMessageAndStop(MSG_NO_MEMORY);
  if (!options.skipErase) EraseFlashMedia(drive, socket, badBlocks.get(), options.unitLimit, run);

  const uint32_t blockCount = mediaSize / blockSize;
  const uint32_t badCount = badBlocks->Count();
  // Added in 64 bits so that the sum cannot wrap. Of 32 blocks, 30 bad ones are accepted (32 < 32
  // is false), while 31 end the run (32 < 33).
  if (uint64_t{blockCount} < uint64_t{badCount} + MINIMUM_GOOD_BLOCKS)
    ShowMessageAndStop(MSG_TOO_FEW_ERASE_BLOCKS, {socket});

  if (!run.silent) Output->Print("FTL Format in progress...");
  SetCursorShape(0);
  ShowProgress(1, 0, 0, nullptr);
  EnableBreakHandler();
  // Nonzero means the partition was built. The library gets the bad-block list only if it has
  // entries, otherwise null.
  uint16_t result = static_cast<uint16_t>(
      ZORPProduceFTLFormat(drive, 0, blockCount, blockSize, OnEraseProgress, 0,
                           badCount > 0 ? badBlocks.get() : nullptr, options.unitLimit));
  badBlocks.reset();
  ClearProgressLine();
  // Both states are taken right after the build, before the resets and the removal of the break
  // handler, and kept for the failure report below.
  const bool aborted = IsBreakRequested() != 0;
  const bool removed = static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0;

  if (result != 0) {
    // From here the result covers build and reset together, and FORMAT runs only if both
    // succeeded.
    result = ResetAfterBuild(drive, socket, run);
    if (!run.silent) Output->Print("FTL is ready.\n");
    if (!runFormat && !run.silent) Output->Print("Please use FORMAT before using this card.\n");
  }
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(2);

  if (result == 0) {
    WaitTicks(FAILURE_PAUSE_TICKS);
    // Reported as errors, but the run goes on.
    if (removed) {
      ShowMessage(MSG_CARD_REMOVED);
    } else if (aborted) {
      ShowMessage(MSG_ABORTED_BY_USER);
    } else {
      ShowMessage(MSG_FTL_FORMAT_FAILED, {socket});
    }
    // A removed card is not reset, as in EraseFlashMedia.
    if (!removed) ResetSocket(drive, socket, 0, run);
  }
  card.Close();

  // FORMAT needs the volume that this command held until now.
  if (result != 0 && runFormat) host::RunCommandInterpreter(FormatCommandLine(drive).c_str());
}
