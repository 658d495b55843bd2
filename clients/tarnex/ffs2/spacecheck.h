// The /CH command: walks the whole FFS2 structure of a card and prints how many bytes the
// file data and the structures occupy.
#pragma once

#include <cstdint>

#include "ffs2/ffs2volume.h"
#include "frontend/settings.h"

void CheckCard(CardTarget target);
// Walks from the root and prints the five lines unless silent (or the walk's result is 0).
uint16_t PrintSpaceStatistics(Ffs2Volume& volume);
