// The /TL command: an FTL partition on a FLASH card, then FORMAT on its drive.
#pragma once

#include <cstdint>
#include <string>

#include "cardaccess/cardtarget.h"
#include "commands/flasherase.h"
#include "console/runcontext.h"

struct FtlFormatOptions {
  CardTarget target = TARGET_NONE;
  const char* fileSystem = "FAT";        // "NONE" (any case): no FORMAT afterwards
  uint16_t unitLimit = ALL_ERASE_UNITS;  // of the erase and of the build
  bool skipErase = false;                // /SE: neither asked nor erased
};

// Checks the card, erases it (unless skipErase), lets the library build the FTL partition,
// resets the socket and, unless the file system is "NONE", runs FORMAT once the volume is
// closed. The checks and the erase end the run on failure; a failed build is reported and
// the command returns.
void FtlFormat(const FtlFormatOptions& options, const RunContext& run);

// True when the /FS name asks for no file system: "NONE" in any case, and nothing more.
bool NamesNoFileSystem(const char* fileSystem);

// The FORMAT command line for a drive (1 = A:): "FORMAT E:" for drive 5. The file-system
// name is not passed on.
std::string FormatCommandLine(uint8_t drive);
