/*
 * Answers GetStatus by checking the packet and the socket, then storing the card state and a zero
 * socket state.
 */
#include "cscodes.h"
#include "host/littleendian.h"
#include "servicecalls.h"

namespace cardbay {

uint32_t AnswerStatus(const Bay& bay, uint32_t length, uint8_t* packet) {
  // Six bytes hold the socket and both words of the reply.
  if (!packet || length < 6) return CS_BAD_ARGS;
  uint16_t socket = LoadLe16(packet);
  if (!bay.SocketExists(socket)) return CS_BAD_SOCKET;
  // An empty socket is still a success, with state 0.
  uint16_t state = 0;
  if (bay.CardPresent(socket)) {
    state = CS_CARD_DETECTED;
    if (bay.Socket(socket).writeProtect) state |= CS_CARD_WRITE_PROTECTED;
  }
  StoreLe16(packet + 2, state);
  StoreLe16(packet + 4, 0);
  return CS_SUCCESS;
}

}  // namespace cardbay
