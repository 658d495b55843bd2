/*
 * Finds the rule for a client driver's private request by its subfunction, and holds the socket
 * check that driver answers can share. A rule ties the subfunction to the clients that take it, a
 * packet length and the answering function.
 */
#include "cardlibs/driverrequests.h"
#include "clientdrivers.h"
#include "cscodes.h"

namespace cardbay {

const RequestRule* FindRequestRule(uint8_t subfunction) {
  // Static, so the pointer handed out stays valid after the return.
  static const RequestRule rules[] = {
      {DRIVE_ALLOCATION_REQUEST, CLIENT_TARNEX, DRIVE_ALLOCATION_LENGTH, AnswerDriveAllocation},
      {DRIVE_GEOMETRY_REQUEST, CLIENT_TARNEX, DRIVE_GEOMETRY_LENGTH, AnswerDriveGeometry},
      {DRIVE_FLAG_REQUEST, CLIENT_TARNEX, DRIVE_FLAG_LENGTH, AnswerDriveFlag},
      {IDENTIFY_REQUEST, CLIENT_TARNEX | CLIENT_BRENNIK, IDENTIFY_LENGTH, AnswerIdentify},
      {READ_VERIFY_REQUEST, CLIENT_MIRVA, READ_VERIFY_LENGTH, AnswerReadVerify},
      {FTL_SUPPORT_REQUEST, CLIENT_BRENNIK, FTL_SUPPORT_LENGTH, AnswerFtlSupport},
      {CARD_SIZE_REQUEST, CLIENT_BRENNIK, CARD_SIZE_LENGTH, AnswerCardSize},
      {SET_PRIVATE_FLAG_REQUEST, CLIENT_BRENNIK, SET_PRIVATE_FLAG_LENGTH, AnswerSetPrivateFlag},
      {QUERY_PRIVATE_FLAG_REQUEST, CLIENT_BRENNIK, QUERY_PRIVATE_FLAG_LENGTH,
       AnswerQueryPrivateFlag},
  };
  for (const RequestRule& rule : rules) {
    if (rule.subfunction == subfunction) return &rule;
  }
  // Null means no driver knows the subfunction.
  return nullptr;
}

// The socket is checked before its card, so a number beyond the bay's sockets gives CS_BAD_SOCKET
// and not CS_NO_CARD.
uint32_t CheckCardSocket(const Bay& bay, uint16_t socket) {
  if (!bay.SocketExists(socket)) return CS_BAD_SOCKET;
  if (!bay.CardPresent(socket)) return CS_NO_CARD;
  return CS_SUCCESS;
}

}  // namespace cardbay
