/*
 * Rounds a transfer's percentage down: 700 of 1300 bytes shows 50, and length 0 shows 100.
 */
#include "commands/transferprogress.h"

namespace {

constexpr uint32_t UNIT = 512;

}  // namespace

uint16_t TransferPercent(uint32_t done, uint32_t length) {
  if (length == 0) return 100;
  if (length > UNIT) return static_cast<uint16_t>((done / UNIT) * 100 / (length / UNIT));
  return static_cast<uint16_t>(done * 100 / length);
}
