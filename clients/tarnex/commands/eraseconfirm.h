// The warning and the query before a card is wiped.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

// Prints the warning (unless silent) and asks "Proceed with Erase?"; a No ends the run with
// message 41.
void ConfirmErase(uint16_t socket, const RunContext& run);
