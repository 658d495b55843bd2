// BRENNIK: FTL support, the card size and the private flags of FLASH cards.
#include "clientdrivers.h"
#include "cscodes.h"
#include "host/littleendian.h"

namespace cardbay {

// AnswerClientRequest has already matched the packet to this request's exact length, so the fixed
// offset is read without a length check here.
uint32_t AnswerFtlSupport(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t value = LoadLe16(packet + 6);
  if (value > 1) return CS_BAD_ARGS;
  // The new setting goes through ChangeState so that a state that cannot be kept reaches the
  // caller as an error instead of SUCCESS.
  if (!bay.ChangeState([&](BayState& state) { state.ftlSupport = value == 1; })) {
    return CS_STATE_NOT_KEPT;
  }
  return CS_SUCCESS;
}

uint32_t AnswerCardSize(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t socket = LoadLe16(packet + 6);
  // Must come before bay.Socket(socket), since the socket number is taken straight from the
  // packet.
  uint32_t check = CheckCardSocket(bay, socket);
  if (check != CS_SUCCESS) return check;
  // BRENNIK knows the size of FLASH cards only.
  const SocketConfig& card = bay.Socket(socket);
  bool flash = card.card == CardKind::Flash;
  // Another kind of card still gets SUCCESS, with 0 in both fields; a 4 MiB FLASH card gives 1 and
  // 4194304.
  StoreLe16(packet + 12, flash ? 1 : 0);
  StoreLe32(packet + 14, flash ? card.size : 0);
  return CS_SUCCESS;
}

uint32_t AnswerSetPrivateFlag(Bay& bay, uint8_t, uint8_t* packet) {
  uint32_t index = LoadLe32(packet + 6);
  uint16_t value = LoadLe16(packet + 10);
  // The bound on index is what keeps the lambda below inside privateFlags.
  if (index >= PRIVATE_FLAG_COUNT || value > 1) return CS_BAD_ARGS;
  if (!bay.ChangeState([&](BayState& state) { state.privateFlags[index] = value == 1; })) {
    return CS_STATE_NOT_KEPT;
  }
  return CS_SUCCESS;
}

uint32_t AnswerQueryPrivateFlag(Bay& bay, uint8_t, uint8_t* packet) {
  uint32_t index = LoadLe32(packet + 6);
  if (index >= PRIVATE_FLAG_COUNT) return CS_BAD_ARGS;
  StoreLe16(packet + 10, bay.State().privateFlags[index] ? 1 : 0);
  return CS_SUCCESS;
}

}  // namespace cardbay
