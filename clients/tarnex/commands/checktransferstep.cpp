#include "commands/checktransferstep.h"

#include "cardlibs/zorp.h"
#include "commands/finishtransfer.h"
#include "console/interaction.h"
#include "console/messages.h"

namespace {

constexpr uint32_t SETTLE_TICKS = 3;  // lets a card that is being pulled be seen as gone

constexpr MessageCode CARD_REMOVED = MSG_FATAL | 0x23;
constexpr MessageCode ABORTED_BY_USER = MSG_FATAL | 0x29;
constexpr MessageCode CARD_WRITING_FAILED = MSG_FATAL | 0x2D;
constexpr MessageCode FILE_WRITING_FAILED = MSG_FATAL | 0x2E;
constexpr MessageCode CARD_READING_FAILED = MSG_FATAL | 0x2F;
constexpr MessageCode FILE_READING_FAILED = MSG_FATAL | 0x30;

MessageCode StepFailure(uint16_t readDirection, uint16_t isReadStep) {
  if (readDirection != 0) return isReadStep != 0 ? CARD_READING_FAILED : FILE_WRITING_FAILED;
  return isReadStep != 0 ? FILE_READING_FAILED : CARD_WRITING_FAILED;
}

}  // namespace

void CheckTransferStep(uint16_t ok, uint16_t readDirection, uint16_t isReadStep, uint8_t drive,
                       std::FILE* file, void* allocatedBuffer) {
  if (ok != 0) {
    if (IsBreakRequested() == 0) return;
    FinishTransfer(file, allocatedBuffer, drive, readDirection);
    ShowMessageAndStop(ABORTED_BY_USER);
  }
  WaitTicks(SETTLE_TICKS);
  FinishTransfer(file, allocatedBuffer, drive, readDirection);
  if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) ShowMessageAndStop(CARD_REMOVED);
  ShowMessageAndStop(StepFailure(readDirection, isReadStep));
}
