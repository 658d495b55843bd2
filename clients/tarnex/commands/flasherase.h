// Erasing a FLASH card erase block by erase block through the driver-interface library;
// the erase step of the erase, FTL format and FFS2 format commands.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

class BadBlockList;

// The unit limit of an erase or FTL build that was given none: the whole card.
constexpr uint16_t ALL_ERASE_UNITS = 0xFFFF;

// Erases the card behind the open, locked drive (1 = A:) on `socket` (at most unitLimit
// erase units), then resets the socket after a 5-second countdown. Returns only when the
// erase succeeded; a given list then holds the blocks the library reported bad, and stays
// the caller's. Every failure ends the run. The volume is left open.
void EraseFlashMedia(uint8_t drive, uint16_t socket, BadBlockList* badBlocks, uint16_t unitLimit,
                     const RunContext& run);
