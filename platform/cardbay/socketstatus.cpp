#include "cscodes.h"
#include "littleendian.h"
#include "servicecalls.h"

namespace cardbay {

uint32_t AnswerStatus(const Bay& bay, uint32_t length, uint8_t* packet) {
  constexpr uint16_t kDetected = 0x0080;
  constexpr uint16_t kWriteProtected = 0x0001;
  if (!packet || length < 6) return CS_BAD_ARGS;
  uint16_t socket = Get16(packet);
  if (!bay.SocketExists(socket)) return CS_BAD_SOCKET;
  uint16_t state = 0;
  if (bay.CardPresent(socket)) {
    state = kDetected;
    if (bay.Socket(socket).writeProtect) state |= kWriteProtected;
  }
  Put16(packet + 2, state);
  Put16(packet + 4, 0);
  return CS_SUCCESS;
}

}  // namespace cardbay
