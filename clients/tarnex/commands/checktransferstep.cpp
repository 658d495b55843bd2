/*
 * Lets the transfer loop go on after a good step, or ends the run. Each ending path calls
 * FinishTransfer before its message, because ShowMessageAndStop does not come back.
 */
#include "commands/checktransferstep.h"

#include "cardlibs/zorp.h"
#include "commands/finishtransfer.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/messages.h"

namespace {

constexpr uint32_t SETTLE_TICKS = 3;  // lets a card that is being pulled be seen as gone

MessageCode StepFailure(uint16_t readDirection, uint16_t isReadStep) {
  // A card read writes the host file, so with readDirection 1 a failed write step (isReadStep 0)
  // yields MSG_FILE_WRITING_FAILED.
  if (readDirection != 0)
    return isReadStep != 0 ? MSG_CARD_READING_FAILED : MSG_FILE_WRITING_FAILED;
  return isReadStep != 0 ? MSG_FILE_READING_FAILED : MSG_CARD_WRITING_FAILED;
}

}  // namespace

void CheckTransferStep(uint16_t ok, uint16_t readDirection, uint16_t isReadStep, uint8_t drive,
                       std::FILE* file, void* allocatedBuffer) {
  if (ok != 0) {
    if (IsBreakRequested() == 0) return;
    FinishTransfer(file, allocatedBuffer, drive, readDirection);
    ShowMessageAndStop(MSG_ABORTED_BY_USER);
  }
  WaitTicks(SETTLE_TICKS);
  FinishTransfer(file, allocatedBuffer, drive, readDirection);
  // A missing card outranks the step's own failure, even when it was a file step.
  if (static_cast<uint16_t>(ZORPIsDriveRemoved(drive)) != 0) ShowMessageAndStop(MSG_CARD_REMOVED);
  ShowMessageAndStop(StepFailure(readDirection, isReadStep));
}
