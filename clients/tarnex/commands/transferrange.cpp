#include "commands/transferrange.h"

MessageCode CheckTransferRange(uint32_t address, uint32_t length, uint32_t cardSize) {
  if (address >= cardSize) return MSG_OFFSET_BEYOND_CARD;
  // In 64 bits: a range that wraps past 0xFFFFFFFF never fits on the card.
  if (uint64_t{address} + length > cardSize) return MSG_CANNOT_TRANSFER_LENGTH;
  return RANGE_ON_CARD;
}
