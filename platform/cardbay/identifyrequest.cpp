// The identify request, answered by TARNEX for every card and by BRENNIK for FLASH cards.
#include <algorithm>

#include "clientdrivers.h"
#include "cscodes.h"
#include "host/littleendian.h"
#include "identifydata.h"

namespace cardbay {

uint32_t AnswerIdentify(Bay& bay, uint8_t client, uint8_t* packet) {
  constexpr uint16_t kNotFlash = 0x0001;  // BRENNIK's status for a card it does not drive
  constexpr uint32_t kLength = 140;
  uint16_t socket = LoadLe16(packet + 6);
  uint32_t check = CheckCardSocket(bay, socket);
  if (check != CS_SUCCESS) return check;
  const SocketConfig& card = bay.Socket(socket);
  uint16_t status;
  if (client == CLIENT_TARNEX) {
    status = card.identifyStatus;
  } else {
    status = card.card == CardKind::Flash ? 0 : kNotFlash;
  }
  std::fill(packet + 8, packet + kLength, uint8_t{0});
  StoreLe16(packet + 8, status);
  if (status != 0) return CS_SUCCESS;
  StoreLe16(packet + 10, MediaTypeOf(card.card));
  IdentifyData data = CardIdentifyData(bay, socket);
  std::copy(data.begin(), data.end(), packet + 12);
  return CS_SUCCESS;
}

}  // namespace cardbay
