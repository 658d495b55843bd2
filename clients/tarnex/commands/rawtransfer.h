// The /RS and /WS commands: raw bytes between a card's memory and a data file.
#pragma once

#include <cstdint>

#include "frontend/settings.h"

// Reads the card named by target into the file (readDirection 1) or writes the file onto
// the card (readDirection 0), starting at the card's byte address; length 0xFFFFFFFF is
// as much as there is (to the card's end, or the whole file). Every failure ends the run.
// Nothing is asked with assumeYes set.
void RawTransfer(const char* fileName, uint32_t address, uint32_t length,
                 uint16_t readDirection, CardTarget target, uint16_t assumeYes);
