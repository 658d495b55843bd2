/*
 * Warns of data loss and then asks; a silent run drops only the warning, and AskUser is still
 * called.
 */
#include "commands/eraseconfirm.h"

#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

void ConfirmErase(uint16_t socket, const RunContext& run) {
  if (!run.silent)
    Output->Print("\nWARNING: ALL DATA ON THE CARD IN THE SOCKET %d WILL BE LOST!\n", socket);
  if (AskUser("Proceed with Erase?", "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}
