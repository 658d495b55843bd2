// The files a bay names besides the card images: identify data must be there, and the
// directories of images and trace must exist.
#pragma once

#include "bayconfig.h"
#include "bayfault.h"

namespace cardbay {

// Reads every identify_data file; on a fault returns false with its line and message.
bool LoadBayFiles(BayConfig* config, BayFault* fault);

}  // namespace cardbay
