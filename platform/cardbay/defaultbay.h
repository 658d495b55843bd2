// The built-in bay used without CARDBAY: one socket holding a 4 MiB FLASH card with
// 64 KiB erase blocks and drive letter E, its image and state in the user's data
// directory.
#pragma once

#include "bayconfig.h"
#include "bayfault.h"

namespace cardbay {

// Creates the bay directory when needed; on failure returns false with the fault.
bool MakeDefaultBay(BayConfig* config, BayFault* fault);

}  // namespace cardbay
