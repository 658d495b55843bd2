#include "clientdrivers.h"
#include "cscodes.h"

namespace cardbay {

const RequestRule* FindRequestRule(uint8_t subfunction) {
  static const RequestRule rules[] = {
      {0xA1, CLIENT_TARNEX, 21, AnswerDriveAllocation},
      {0xA7, CLIENT_TARNEX, 16, AnswerDriveGeometry},
      {0xAA, CLIENT_TARNEX, 9, AnswerDriveFlag},
      {0xAB, CLIENT_TARNEX | CLIENT_BRENNIK, 140, AnswerIdentify},
      {0xB1, CLIENT_MIRVA, 8, AnswerReadVerify},
      {0xBA, CLIENT_BRENNIK, 8, AnswerFtlSupport},
      {0xBB, CLIENT_BRENNIK, 18, AnswerCardSize},
      {0xC1, CLIENT_BRENNIK, 12, AnswerSetPrivateFlag},
      {0xC2, CLIENT_BRENNIK, 12, AnswerQueryPrivateFlag},
  };
  for (const RequestRule& rule : rules) {
    if (rule.subfunction == subfunction) return &rule;
  }
  return nullptr;
}

uint32_t CheckCardSocket(const Bay& bay, uint16_t socket) {
  if (!bay.SocketExists(socket)) return CS_BAD_SOCKET;
  if (!bay.CardPresent(socket)) return CS_NO_CARD;
  return CS_SUCCESS;
}

}  // namespace cardbay
