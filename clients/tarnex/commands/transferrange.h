// Whether a raw transfer's byte range lies on the card.
#pragma once

#include <cstdint>

#include "console/messagenumbers.h"

constexpr MessageCode RANGE_ON_CARD = 0;

// RANGE_ON_CARD, MSG_OFFSET_BEYOND_CARD when the address is at or past the card's end,
// MSG_CANNOT_TRANSFER_LENGTH when address + length reaches past it (summed without wrapping).
MessageCode CheckTransferRange(uint32_t address, uint32_t length, uint32_t cardSize);
