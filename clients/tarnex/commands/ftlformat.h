// The /TL command: an FTL partition on a FLASH card, then FORMAT on its drive.
#pragma once

#include <cstdint>

#include "frontend/settings.h"

// Checks the card, erases it (unless /SE), lets the library build the FTL partition,
// resets the socket and, unless the file system is "NONE", runs FORMAT once the volume is
// closed. The checks and the erase end the run on failure; a failed build is reported and
// the command returns.
void FtlFormat(CardTarget target, const char* fileSystem, uint16_t assumeYes);
