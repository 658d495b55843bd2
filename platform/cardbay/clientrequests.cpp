// GetClientInfo with a private subfunction: routed by the handle to its client driver.
#include "cardlibs/driverrequests.h"
#include "clientdrivers.h"
#include "clients.h"
#include "cscodes.h"
#include "host/littleendian.h"
#include "servicecalls.h"

namespace cardbay {

uint32_t AnswerClientRequest(Bay& bay, const uint32_t* handle, uint32_t length, uint8_t* packet) {
  uint8_t client = handle ? ClientOfHandle(*handle) : 0;
  if (!client || !bay.ClientInstalled(client)) return CS_BAD_HANDLE;
  // The length inside the packet must agree with the argument, so a length above 65535 never
  // passes.
  if (!packet || length < REQUEST_HEADER_LENGTH || LoadLe16(packet) != length) return CS_BAD_ARGS;
  uint8_t subfunction = packet[REQUEST_SUBFUNCTION_OFFSET];
  const auto& failures = bay.Config().services.failRequests;
  auto failure = failures.find(subfunction);
  // Configured failures come before the rule lookup, so they apply even to a subfunction no driver
  // knows, but not to a bad handle or packet. With A1=1E, subfunction 0xA1 returns 0x1E.
  if (failure != failures.end()) return failure->second;
  const RequestRule* rule = FindRequestRule(subfunction);
  if (!rule || !(rule->clients & client)) return CS_UNSUPPORTED_FUNCTION;
  // The answer functions rely on this exact match when they use fixed packet offsets.
  if (length != rule->length) return CS_BAD_ARGS;
  return rule->answer(bay, client, packet);
}

}  // namespace cardbay
