// TARNEX: drive letters, geometry and the drive-flag byte.
#include "cardgeometry.h"
#include "clientdrivers.h"
#include "cscodes.h"
#include "host/littleendian.h"

namespace cardbay {

uint32_t AnswerDriveAllocation(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t socket = LoadLe16(packet + 6);
  if (!bay.SocketExists(socket)) return CS_BAD_SOCKET;
  // A drive letter stands for the card's volume: an empty socket has none to give.
  char drive = bay.CardPresent(socket) ? bay.Socket(socket).drive : 0;
  packet[10] = drive ? 1 : 0;
  packet[12] = static_cast<uint8_t>(drive);
  return CS_SUCCESS;
}

uint32_t AnswerDriveGeometry(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t socket = LoadLe16(packet + 6);
  uint32_t check = CheckCardSocket(bay, socket);
  if (check != CS_SUCCESS) return check;
  const SocketConfig& card = bay.Socket(socket);
  Geometry geometry = CardGeometry(card);
  StoreLe16(packet + 8, card.geometryIndicator);
  StoreLe16(packet + 10, geometry.cylinders);
  StoreLe16(packet + 12, geometry.heads);
  StoreLe16(packet + 14, geometry.sectors);
  return CS_SUCCESS;
}

uint32_t AnswerDriveFlag(Bay& bay, uint8_t, uint8_t* packet) {
  uint16_t driveIndex = LoadLe16(packet + 6);
  uint16_t socket;
  if (driveIndex > 25 || !bay.SocketOfDrive(driveIndex + 1u, &socket)) return CS_BAD_ARGS;
  if (!bay.CardPresent(socket)) return CS_NO_CARD;
  // The byte takes the new value; the reply is the one it held, to be sent back later.
  uint8_t& flag = bay.Runtime(socket).driveFlag;
  uint8_t previous = flag;
  flag = packet[8];
  packet[8] = previous;
  return CS_SUCCESS;
}

}  // namespace cardbay
