// The Card Services checks of the start of a run.
#include "frontend/startup.h"

#include <cstdint>

#include "cardaccess/cardservices.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"
#include "frontend/settings.h"

void CheckCardServices() {
  uint16_t level = 0;
  uint16_t sockets = 0;
  if (!ReadCardServicesInfo(nullptr, &level, &sockets)) AlertMessage(MSG_NO_CARD_SERVICES);

  if (!Settings.SilentMode) {
    Output->Print("Detect Card Services Level %X.%02X\n", level >> 8, level & 0xFF);
  }
  if (sockets == 0) AlertMessage(MSG_NO_SOCKET_SERVICES);

  if (GetClientHandle("TARNEX") == NO_HANDLE) {
    // Reported as an error, yet the run counts as done without fault.
    ShowMessage(MSG_CLIENT_NOT_INSTALLED, {"TARNEX"});
    EndRun(0);
  }
}
