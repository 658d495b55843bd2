// Socket power.
#include "cardlibs/zorp.h"
#include "cscodes.h"
#include "traceformat.h"
#include "zorpcall.h"

using namespace cardbay;

namespace {

// Reports a socket's power and switches it on or off. The exported functions pass RunZorpCall a
// lambda that does the work on the Bay; both switching calls share SwitchPower, which records the
// new state through ChangeState.
std::string SocketArgument(uint32_t socket) {
  return "socket=" + std::to_string(socket);
}

// Only the low 16 bits choose the socket, so 0x10001 means socket 1. The powerFails test comes
// first, so such a socket fails even when it already has the wanted state; otherwise that case
// succeeds without a ChangeState.
uint32_t SwitchPower(Bay& bay, uint32_t socketArgument, bool on) {
  uint16_t socket = static_cast<uint16_t>(socketArgument);
  if (!bay.SocketExists(socket) || bay.Socket(socket).powerFails) return 0;
  if (bay.PowerOn(socket) == on) return 1;
  return bay.ChangeState([&](BayState& state) { state.power[socket] = on; }) ? 1 : 0;
}

}  // namespace

extern "C" uint32_t ZORPQueryPower(uint32_t socket, uint32_t* mode, uint32_t* power,
                                   uint32_t* csReturn) {
  return RunZorpCall(
      "ZORPQueryPower", SocketArgument(socket), 0,
      [&](Bay& bay) -> uint32_t {
        if (!mode || !power || !csReturn) return 0;
        uint16_t number = static_cast<uint16_t>(socket);
        if (!bay.SocketExists(number)) {
          *csReturn = CS_BAD_SOCKET;
          return 0;
        }
        // The mode is what the bay file says, whatever the power.
        *mode = bay.Socket(number).powerMode;
        *power = bay.PowerOn(number) ? 1 : 0;
        *csReturn = CS_SUCCESS;
        return 1;
      },
      [&](uint32_t result) -> std::string {
        if (!csReturn) return "";
        if (result == 0) return " cs_return=" + Hex(*csReturn, 4);
        // A non-zero result means all three pointers passed the null test above, so mode and power
        // can be read here.
        return " mode=" + std::to_string(*mode) + " power=" + std::to_string(*power);
      });
}

extern "C" uint32_t ZORPRemovePower(uint32_t socket) {
  return RunZorpCall("ZORPRemovePower", SocketArgument(socket), 0,
                     [&](Bay& bay) { return SwitchPower(bay, socket, false); });
}

extern "C" uint32_t ZORPRestorePower(uint32_t socket) {
  return RunZorpCall("ZORPRestorePower", SocketArgument(socket), 0,
                     [&](Bay& bay) { return SwitchPower(bay, socket, true); });
}
