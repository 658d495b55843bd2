#include "cardaccess/cardservices.h"

#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "host/littleendian.h"

namespace {

constexpr uint32_t CARD_SERVICES_INFO_LENGTH = 17;
constexpr uint32_t STATUS_LENGTH = 6;

// GetStatus of the socket; false when Card Services refused it.
bool ReadCardState(uint16_t socket, uint16_t* cardState) {
  uint8_t packet[STATUS_LENGTH] = {};
  StoreLe16(packet, socket);
  uint32_t pointer = 0;
  if (CallCardServices(CS_GET_STATUS, nullptr, &pointer, STATUS_LENGTH, packet) != CS_SUCCESS)
    return false;
  *cardState = LoadLe16(packet + 2);
  return true;
}

}  // namespace

uint32_t CallCardServices(uint32_t function, uint32_t* handle, uint32_t* pointer,
                          uint32_t argLength, uint8_t* packet) {
  return DoCS(function, handle, pointer, argLength, packet);
}

uint16_t ReadCardServicesInfo(uint16_t* revision, uint16_t* level, uint16_t* socketCount) {
  uint8_t packet[CARD_SERVICES_INFO_LENGTH] = {};
  uint32_t pointer = 0;
  if (CallCardServices(CS_GET_CARD_SERVICES_INFO, nullptr, &pointer, CARD_SERVICES_INFO_LENGTH,
                       packet) != CS_SUCCESS)
    return 0;
  if (revision) *revision = LoadLe16(packet + 6);
  if (level) *level = LoadLe16(packet + 8);
  if (socketCount) *socketCount = LoadLe16(packet + 4);
  return 1;
}

uint16_t IsCardPresent(uint16_t socket) {
  uint16_t state = 0;
  return ReadCardState(socket, &state) && (state & CS_CARD_DETECTED) ? 1 : 0;
}

uint16_t IsCardWriteProtected(uint16_t socket) {
  uint16_t state = 0;
  // A card whose state cannot be read is not written to.
  if (!ReadCardState(socket, &state)) return 1;
  return (state & CS_CARD_WRITE_PROTECTED) ? 1 : 0;
}

uint16_t GetClientHandle(const char* clientName) {
  uint32_t handle = NO_HANDLE;
  const uint32_t result = ZORPGethClient(clientName, &handle);
  if (result == ZORP_CLIENT_NOT_INSTALLED)
    ShowMessageAndStop(MSG_CLIENT_NOT_INSTALLED, {clientName});
  if (result != 0) ShowMessageAndStop(MSG_NO_CS_HANDLE, {clientName});
  return static_cast<uint16_t>(handle);
}

void ReportRequestError(uint32_t code, uint16_t socket, const char* text) {
  // Only a result of exactly 0 is success: a failure whose low 16 bits happen to be 0
  // must still end the run, or the caller would read a reply that never came.
  if (code == CS_SUCCESS) return;
  switch (code & 0xFFFF) {
    case CS_BAD_SOCKET:
    case CS_BAD_ARGS: ShowMessageAndStop(MSG_SOCKET_INVALID, {socket}); return;
    case CS_NO_CARD: ShowMessageAndStop(MSG_NO_CARD_IN_SOCKET, {socket}); return;
    case CS_UNSUPPORTED_FUNCTION: ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket}); return;
    case CS_IN_USE: ShowMessageAndStop(MSG_SOCKET_IN_USE, {socket}); return;
    default: ShowMessageAndStop(MSG_CS_ERROR_CODE, {code & 0xFFFF, text ? text : "\n"}); return;
  }
}
