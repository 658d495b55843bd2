/*
 * Sends the one-based drive as a zero-based index, so 1 travels as 0, and decodes the reply from
 * the same packet.
 */
#include "commands/driveflag.h"

#include "cardlibs/kelva.h"

uint8_t DriveFlagRequest(uint8_t drive, uint8_t value) {
  struct DriveFlagRequest request;
  request.driveIndex = static_cast<uint16_t>(drive - 1);
  request.value = value;
  ClientRequest packet = request.Encode();
  if (SendClientRequest(TARNEX_CLIENT, packet) != CS_SUCCESS) return 0;
  return DriveFlagReply::Decode(packet).value;
}
