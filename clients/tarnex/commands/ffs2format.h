// The /FF command: erases the FLASH card in a socket or drive and writes an empty FFS2
// volume onto it.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "commands/flasherase.h"
#include "console/runcontext.h"

struct Ffs2FormatOptions {
  CardTarget target = TARGET_NONE;
  // Of the erase before the format: the m of /ES:n,m or /TL:n,m on the same command line.
  uint16_t unitLimit = ALL_ERASE_UNITS;
};

void FormatFfs2Card(const Ffs2FormatOptions& options, const RunContext& run);
