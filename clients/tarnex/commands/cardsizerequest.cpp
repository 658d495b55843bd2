#include "commands/cardsizerequest.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/clientrequest.h"
#include "cardlibs/kelva.h"

uint32_t CardSizeRequest(uint16_t socket, uint16_t* valid) {
  *valid = 1;
  const uint16_t handle = GetClientHandle(BRENNIK_CLIENT);
  if (handle == NO_HANDLE) return 0;
  struct CardSizeRequest request;
  request.socket = socket;
  ClientRequest packet = request.Encode();
  // A failure is no error: the media size of the volume is used instead.
  if (SendClientRequest(handle, packet) != CS_SUCCESS) return 0;
  const CardSizeReply reply = CardSizeReply::Decode(packet);
  *valid = reply.sizeValid;
  return reply.cardSize;
}
