/*
 * Translates between a client driver's name, its CLIENT_ value and its handle by searching one
 * constant table, so a new client needs just one more row there.
 */
#include "clients.h"

#include <cstring>

#include "bayconfig.h"
#include "cardlibs/driverrequests.h"

namespace cardbay {
namespace {

const struct {
  uint8_t client;
  const char* name;
  uint16_t handle;
} kClients[] = {
    {CLIENT_TARNEX, TARNEX_CLIENT, 0x0A01},
    {CLIENT_MIRVA, MIRVA_CLIENT, 0x0A02},
    {CLIENT_BRENNIK, BRENNIK_CLIENT, 0x0A03},
};

}  // namespace

uint8_t ClientNamed(const char* name) {
  if (!name) return 0;
  for (const auto& entry : kClients) {
    if (std::strcmp(entry.name, name) == 0) return entry.client;
  }
  return 0;
}

uint16_t ClientHandle(uint8_t client) {
  for (const auto& entry : kClients) {
    if (entry.client == client) return entry.handle;
  }
  // No row uses 0xFFFF, so ClientOfHandle turns it back into 0.
  return 0xFFFF;
}

uint8_t ClientOfHandle(uint32_t handle) {
  for (const auto& entry : kClients) {
    // The high half is ignored: 0x00120A02 is still MIRVA's handle.
    if (entry.handle == (handle & 0xFFFF)) return entry.client;
  }
  return 0;
}

}  // namespace cardbay
