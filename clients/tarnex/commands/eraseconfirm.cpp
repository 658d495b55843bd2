#include "commands/eraseconfirm.h"

#include "commands/erasemessages.h"
#include "console/interaction.h"
#include "console/outputstream.h"
#include "frontend/settings.h"

void ConfirmErase(uint16_t socket) {
  if (Settings.SilentMode == 0)
    Output->Print("\nWARNING: ALL DATA ON THE CARD IN THE SOCKET %d WILL BE LOST!\n", socket);
  if (AskUser("Proceed with Erase?", "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}
