// MIRVA: read-verify scanning of ATA cards while they are formatted.
#include "clientdrivers.h"
#include "cscodes.h"
#include "host/littleendian.h"

namespace cardbay {

uint32_t AnswerReadVerify(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t value = LoadLe16(packet + 6);
  if (value > 1) return CS_BAD_ARGS;
  if (!bay.ChangeState([&](BayState& state) { state.readVerify = value == 1; })) {
    return CS_STATE_NOT_KEPT;
  }
  return CS_SUCCESS;
}

}  // namespace cardbay
