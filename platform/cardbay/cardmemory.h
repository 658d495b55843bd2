// Card memory as the drivers reach it: bounded to the card, FLASH programming that only
// clears bits, erase blocks, and the transfer faults of the bay file.
#pragma once

#include <cstdint>

#include "bay.h"

namespace cardbay {

// [offset, offset + length) lies on a card of `size` bytes.
bool RangeOnCard(uint32_t size, uint32_t offset, uint32_t length);

// One read of ZORPReadCommonMemory: fails outside the card, at read_fails_at and once the
// card is pulled; a success counts towards removed_after.
bool ReadCardMemory(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length, uint8_t* buffer);
// One write of ZORPWriteCommonMemory: as a read, and also fails on a write-protected
// card and at write_fails_at. With BRENNIK's write verify on, a FLASH write whose
// read-back differs from the data fails (the bits it cleared stay cleared).
bool WriteCardMemory(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length,
                     const uint8_t* buffer);

// Stores bytes the way the card takes them: FLASH ANDs them into what is there, other
// memory is overwritten. With verify, false when the stored bytes differ from `data`.
bool ProgramCard(Bay& bay, uint16_t socket, uint32_t offset, uint32_t length, const uint8_t* data,
                 bool verify);
// Sets a whole erase block to 0xFF.
bool EraseCardBlock(Bay& bay, uint16_t socket, uint32_t block);

}  // namespace cardbay
