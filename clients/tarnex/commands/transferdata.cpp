// The copy loop of /RS and /WS, chunk by chunk through the transfer buffer.
#include "commands/transferdata.h"

#include "cardlibs/zorp.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/pages.h"

namespace {

// The transfer buffer, whose size is the chunk of every library call: pages from the
// system's allocator, or the routine's own smaller buffer when the pages cannot be had.
constexpr uint16_t TRANSFER_BUFFER_SIZE = 0x8000;
constexpr uint16_t FALLBACK_BUFFER_SIZE = 512;

constexpr uint16_t PERCENT_MODE = 1;
constexpr uint16_t CURSOR_HIDDEN = 0;
constexpr uint16_t CURSOR_SHOWN = 2;
constexpr uint16_t READ_STEP = 1;
constexpr uint16_t WRITE_STEP = 0;
constexpr uint32_t PERCENT_UNIT = 512;
constexpr uint32_t SETTLE_TICKS = 3;  // lets a card that is being pulled be seen as gone

uint16_t ReadStep(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t offset,
                  uint16_t count, uint8_t* buffer) {
  if (readDirection != 0)
    return static_cast<uint16_t>(ZORPReadCommonMemory(drive, offset, count, buffer));
  return host::ReadDataBlock(file, buffer, count);
}

uint16_t WriteStep(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t offset,
                   uint16_t count, const uint8_t* buffer) {
  if (readDirection != 0) return host::WriteDataBlock(file, buffer, count);
  return static_cast<uint16_t>(ZORPWriteCommonMemory(drive, offset, count, buffer));
}

// Every way out of the loop: unregisters the break handler, ends the progress line, shows
// the cursor, closes the data file, marks the media information of the drive as changed
// after a write to the card (readDirection 0, also a failed one), releases the allocated
// transfer buffer (null when the loop ran on its fall-back buffer) and leaves paging
// practically off for the rest of the run (page lines 0: a pause only when the line count
// wraps around).
void FinishTransfer(std::FILE* file, void* allocatedBuffer, uint8_t drive, uint16_t readDirection) {
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(CURSOR_SHOWN);
  host::CloseDataFile(file);
  if (readDirection == 0) ZORPSetFlagMediaInfoChanged(drive);
  host::FreePages(allocatedBuffer, TRANSFER_BUFFER_SIZE);
  if (Output != nullptr) {
    Output->pageLines = 0;
    Output->pagingOn = 1;
  }
}

MessageCode StepFailure(uint16_t readDirection, uint16_t isReadStep) {
  if (readDirection != 0)
    return isReadStep != 0 ? MSG_CARD_READING_FAILED : MSG_FILE_WRITING_FAILED;
  return isReadStep != 0 ? MSG_FILE_READING_FAILED : MSG_CARD_WRITING_FAILED;
}

// Returns only when the step succeeded (ok non-zero) and no break was requested. Else it
// finishes the transfer and ends the run: a break with "Operation aborted by user.", a
// failed step after a short wait with "Card has been removed!" when the card is gone,
// otherwise with the failure of the card or the file that the direction and the step name.
void CheckTransferStep(uint16_t ok, uint16_t readDirection, uint16_t isReadStep, uint8_t drive,
                       std::FILE* file, void* allocatedBuffer) {
  if (ok != 0) {
    if (IsBreakRequested() == 0) return;
    FinishTransfer(file, allocatedBuffer, drive, readDirection);
    ShowMessageAndStop(MSG_ABORTED_BY_USER);
  }
  WaitTicks(SETTLE_TICKS);
  FinishTransfer(file, allocatedBuffer, drive, readDirection);
  if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) ShowMessageAndStop(MSG_CARD_REMOVED);
  ShowMessageAndStop(StepFailure(readDirection, isReadStep));
}

}  // namespace

void TransferData(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t length,
                  uint32_t address, const RunContext& run) {
  void* pages = host::AllocatePages(TRANSFER_BUFFER_SIZE);
  if (pages != nullptr) {
    TransferInChunks(file, drive, readDirection, length, address, static_cast<uint8_t*>(pages),
                     TRANSFER_BUFFER_SIZE, pages, run);
    return;
  }
  uint8_t fallback[FALLBACK_BUFFER_SIZE];
  TransferInChunks(file, drive, readDirection, length, address, fallback, FALLBACK_BUFFER_SIZE,
                   nullptr, run);
}

void TransferInChunks(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t length,
                      uint32_t address, uint8_t* buffer, uint16_t chunk, void* allocatedBuffer,
                      const RunContext& run) {
  SetCursorShape(CURSOR_HIDDEN);
  // Unsigned: a length or offset of 2 GiB or more is not shown as a negative number.
  if (!run.silent)
    Output->Print(
        "Transfer length: %lu bytes.\nCard offset    : %lu bytes\nData transfer in progress...",
        length, address);
  ShowProgress(PERCENT_MODE, 0, 0, nullptr);
  EnableBreakHandler();

  uint32_t done = 0;
  while (done < length) {
    const uint16_t count = length - done < chunk ? static_cast<uint16_t>(length - done) : chunk;
    const uint32_t offset = address + done;
    CheckTransferStep(ReadStep(file, drive, readDirection, offset, count, buffer), readDirection,
                      READ_STEP, drive, file, allocatedBuffer);
    CheckTransferStep(WriteStep(file, drive, readDirection, offset, count, buffer), readDirection,
                      WRITE_STEP, drive, file, allocatedBuffer);
    done += count;
    ShowProgress(PERCENT_MODE, TransferPercent(done, length), 0, nullptr);
  }

  ClearProgressLine();
  if (!run.silent) Output->Print("Data was transfered.\n");
  FinishTransfer(file, allocatedBuffer, drive, readDirection);
}

uint16_t TransferPercent(uint32_t done, uint32_t length) {
  if (length == 0) return 100;
  if (length > PERCENT_UNIT)
    return static_cast<uint16_t>((done / PERCENT_UNIT) * 100 / (length / PERCENT_UNIT));
  return static_cast<uint16_t>(done * 100 / length);
}
