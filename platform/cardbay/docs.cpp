// The Card Services entry point.
#include "bay.h"
#include "cardlibs/driverrequests.h"
#include "cardlibs/kelva.h"
#include "cscodes.h"
#include "host/littleendian.h"
#include "servicecalls.h"
#include "traceformat.h"

namespace cardbay {
namespace {

std::string TraceLine(uint32_t function, const uint32_t* handle, uint32_t length,
                      const uint8_t* packet, uint32_t result) {
  std::string line = "DoCS(";
  switch (function) {
    case CS_GET_CARD_SERVICES_INFO: line += "GetCardServicesInfo"; break;
    case CS_GET_STATUS: line += "GetStatus"; break;
    case CS_GET_CLIENT_INFO: line += "GetClientInfo"; break;
    default: line += "function=" + Hex(function, 2);
  }
  if (function == CS_GET_CLIENT_INFO) {
    // A null handle is a legal input here: AnswerClientRequest refuses it with BAD_HANDLE, and the
    // call is still traced.
    line += ", handle=" + (handle ? Hex(*handle, 4) : std::string("none"));
  }
  line += ", length=" + std::to_string(length);
  // The length tests keep the trace from reading past a packet that the answer refused as too
  // short.
  if (packet && function == CS_GET_STATUS && length >= 2) {
    line += ", socket=" + std::to_string(LoadLe16(packet));
  }
  if (packet && function == CS_GET_CLIENT_INFO && length >= REQUEST_HEADER_LENGTH) {
    line += ", subfunction=" + Hex(packet[REQUEST_SUBFUNCTION_OFFSET], 2);
  }
  return line + ") = " + Hex(result, 4);
}

}  // namespace
}  // namespace cardbay

extern "C" uint32_t DoCS(uint32_t function, uint32_t* handle, uint32_t* pointer, uint32_t argLength,
                         uint8_t* argPacket) {
  using namespace cardbay;
  (void)pointer;  // none of the functions answered here uses it
  Bay* bay = AttachedBay();
  // Without a bay there is nothing to trace to, so this call leaves no line. Absent services on an
  // attached bay are traced like other results.
  if (!bay) return CS_SERVICES_ABSENT;
  uint32_t result;
  if (!bay->ServicesPresent()) {
    result = CS_SERVICES_ABSENT;
  } else if (function == CS_GET_CARD_SERVICES_INFO) {
    result = AnswerCardServicesInfo(*bay, argLength, argPacket);
  } else if (function == CS_GET_STATUS) {
    result = AnswerStatus(*bay, argLength, argPacket);
  } else if (function == CS_GET_CLIENT_INFO) {
    result = AnswerClientRequest(*bay, handle, argLength, argPacket);
  } else {
    result = CS_UNSUPPORTED_FUNCTION;
  }
  // Runs last because the line includes the result. The packet is therefore read after the answer
  // has had it, and the socket or subfunction shown is what it holds by then.
  bay->Trace(TraceLine(function, handle, argLength, argPacket, result));
  return result;
}
