// The /CH command: walks the whole FFS2 structure of a card and prints how many bytes the
// file data and the structures occupy.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"
#include "ffs2/ffs2.h"

void CheckCard(CardTarget target, const RunContext& run);
// Walks from the root and prints the five lines unless silent (or the walk's result is 0).
uint16_t PrintSpaceStatistics(ffs2::Ffs2Volume& volume, const RunContext& run);
