// Client handles by driver name.
#include "cardlibs/zorp.h"
#include "clients.h"
#include "traceformat.h"
#include "zorpcall.h"

extern "C" uint32_t ZORPGethClient(const char* clientName, uint32_t* handle) {
  using namespace cardbay;
  constexpr uint32_t kFailed = 1;
  // The name is put in words before the answer checks it, so null needs its own form here.
  std::string name = clientName ? std::string("\"") + clientName + "\"" : "null";
  return RunZorpCall(
      "ZORPGethClient", "name=" + name, kFailed,
      [&](Bay& bay) -> uint32_t {
        // Both pointers are checked before use. The trace reads *handle only when the result is 0,
        // which this answer returns only after storing it.
        if (!clientName || !handle) return kFailed;
        uint8_t client = ClientNamed(clientName);
        if (!client || !bay.ClientInstalled(client)) return ZORP_CLIENT_NOT_INSTALLED;
        *handle = ClientHandle(client);
        return 0;
      },
      [&](uint32_t result) { return result == 0 ? " handle=" + Hex(*handle, 4) : ""; });
}
