#include "commands/transferdata.h"

#include "cardlibs/zorp.h"
#include "commands/checktransferstep.h"
#include "commands/finishtransfer.h"
#include "commands/transferbuffer.h"
#include "commands/transferprogress.h"
#include "console/interaction.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/pages.h"

namespace {

constexpr uint16_t PERCENT_MODE = 1;
constexpr uint16_t CURSOR_HIDDEN = 0;
constexpr uint16_t READ_STEP = 1;
constexpr uint16_t WRITE_STEP = 0;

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
    CheckTransferStep(WriteStep(file, drive, readDirection, offset, count, buffer),
                      readDirection, WRITE_STEP, drive, file, allocatedBuffer);
    done += count;
    ShowProgress(PERCENT_MODE, TransferPercent(done, length), 0, nullptr);
  }

  ClearProgressLine();
  if (!run.silent) Output->Print("Data was transfered.\n");
  FinishTransfer(file, allocatedBuffer, drive, readDirection);
}
