// The /FF command: erases the FLASH card in a socket or drive and writes an empty FFS2
// volume onto it.
#pragma once

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"

void FormatFfs2Card(CardTarget target, const RunContext& run);
