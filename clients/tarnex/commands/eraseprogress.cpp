/*
 * Each progress call redraws the percentage, then polls for a break to form its answer.
 */
#include "commands/eraseprogress.h"

#include "console/interaction.h"

uint32_t OnEraseProgress(uint32_t percent) {
  ShowProgress(1, static_cast<uint16_t>(percent), 0, nullptr);
  return IsBreakRequested() != 0 ? 0 : 1;
}
