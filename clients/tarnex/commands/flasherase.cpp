// The FLASH erase shared by /ES, /TL and /FF, and the library callbacks it hands over.
#include "commands/flasherase.h"

#include <memory>
#include <new>

#include "cardaccess/cardservices.h"
#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

namespace {

// The one result that counts as a finished erase; any other is a failure and may end up as the
// argument of the error message.
constexpr uint16_t ERASE_DONE = 0xFFFF;
constexpr uint16_t MEDIA_PARAMETERS_READ = 1;
constexpr uint16_t RESET_WAIT_SECONDS = 5;

// The other fields mean something only when read is true; otherwise they may just hold their
// initial zeros.
struct FlashMediaParameters {
  bool read = false;
  uint32_t mediaSize = 0;
  uint32_t eraseBlockSize = 0;
  uint8_t flag = 0;
};

FlashMediaParameters ReadFlashMediaParameters(uint8_t drive) {
  FlashMediaParameters parameters;
  // The result is cut to its low 16 bits before the comparison, so higher bits cannot affect it.
  parameters.read = static_cast<uint16_t>(ZORPGetFlashMediaParameters(
                        drive, &parameters.mediaSize, &parameters.eraseBlockSize,
                        &parameters.flag)) == MEDIA_PARAMETERS_READ;
  return parameters;
}

// A card that reports erase blocks of 0 bytes has no blocks to erase or to count: it is
// refused before anything is erased.
void RefuseZeroEraseBlock(uint8_t drive) {
  const FlashMediaParameters parameters = ReadFlashMediaParameters(drive);
  // The size starts at 0, so a 0 proves nothing unless the query succeeded; after a failed query
  // the erase goes ahead.
  if (parameters.read && parameters.eraseBlockSize == 0)
    ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
}

// With a 4 MiB card and 128 KiB blocks there are 32 blocks, so only a count of 32 gives true.
// Unread parameters, a nonzero flag or a block size of 0 give false, the last also keeping the
// division valid.
bool EveryEraseBlockBad(uint8_t drive, uint32_t badCount) {
  const FlashMediaParameters parameters = ReadFlashMediaParameters(drive);
  if (!parameters.read || parameters.flag != 0 || parameters.eraseBlockSize == 0) return false;
  return badCount == parameters.mediaSize / parameters.eraseBlockSize;
}

}  // namespace

bool BadBlockList::Append(uint32_t blockNumber) {
  // Called from inside the library: nothing may be thrown through its frames.
  try {
    // push_back leaves the vector as it was when memory runs out, so earlier entries survive a
    // false result.
    blocks_.push_back(blockNumber);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint32_t OnBadEraseBlock(uint32_t blockNumber, void* list) {
  if (list != nullptr) static_cast<BadBlockList*>(list)->Append(blockNumber);
  return 1;
}

uint32_t OnEraseProgress(uint32_t percent) {
  ShowProgress(1, static_cast<uint16_t>(percent), 0, nullptr);
  return IsBreakRequested() != 0 ? 0 : 1;
}

void EraseFlashMedia(uint8_t drive, uint16_t socket, BadBlockList* badBlocks, uint16_t unitLimit,
                     const RunContext& run) {
  RefuseZeroEraseBlock(drive);
  std::unique_ptr<BadBlockList> ownList;
  BadBlockList* list = badBlocks;
  // The count is needed after the erase even if the caller wants no list, so one is made here and
  // ownList frees it.
  if (list == nullptr) {
    ownList.reset(new (std::nothrow) BadBlockList);
    if (!ownList) ShowMessageAndStop(MSG_NO_MEMORY);
    list = ownList.get();
  }

  EnableBreakHandler();
  SetCursorShape(0);
  if (!run.silent) Output->Print("Erasing card. Please wait...");
  const uint16_t result = static_cast<uint16_t>(
      ZORPEraseFlashCard(drive, OnBadEraseBlock, OnEraseProgress, 0, list, unitLimit));
  bool aborted = false;
  bool removed = false;
  if (result != ERASE_DONE) {
    // Both causes are read before the handler is unregistered. The socket is asked only without a
    // break, so Ctrl+C wins if the card is gone too.
    aborted = IsBreakRequested() != 0;
    if (!aborted) removed = IsCardPresent(socket) == 0;
  }
  DisableBreakHandler();
  SetCursorShape(2);
  ClearProgressLine();

  // A pulled card has no socket left to reset.
  if (!removed) ResetSocket(drive, socket, RESET_WAIT_SECONDS, run);
  // The run is ended only here, once the handler, cursor and progress line are restored and a card
  // still present has been reset.
  if (result != ERASE_DONE) {
    if (removed) ShowMessageAndStop(MSG_CARD_REMOVED);
    if (aborted) ShowMessageAndStop(MSG_ABORTED_BY_USER);
    ShowMessageAndStop(MSG_ERASE_BLOCK_FAILED, {result});
  }

  const uint32_t badCount = list->Count();
  if (badCount == 0) return;
  if (!run.silent) Output->Print("%u bad erase block(s) were detected.\n", badCount);
  // Some bad blocks still leave a successful erase; the run ends only if no good block is left.
  if (EveryEraseBlockBad(drive, badCount)) ShowMessageAndStop(MSG_TOO_MANY_ERRORS);
  ShowMessage(MSG_CARD_ERASED, {socket});
}
