// The /FF command: erases the FLASH card in a socket or drive and writes an empty FFS2
// volume onto it.
#pragma once

#include <cstdint>

#include "frontend/settings.h"

void FormatFfs2Card(CardTarget target, uint16_t assumeYes);

// Whether the card's geometry can hold the format: blocks large enough for block 0's
// trailer, boot record and root, and few enough for 16-bit block numbers.
bool Ffs2GeometryFits(uint32_t mediaSize, uint32_t blockSize);
