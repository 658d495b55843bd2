// Checks of a bay that involve more than one key: sockets beyond the socket count, drive
// letters and images given twice, fault blocks beyond the card.
#pragma once

#include "bayconfig.h"
#include "bayfault.h"

namespace cardbay {

// On a fault, returns false with its line and message.
bool ValidateBay(const BayConfig& config, BayFault* fault);

}  // namespace cardbay
