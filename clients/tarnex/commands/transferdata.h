// The copy loop of the raw transfer, between the card's memory and the data file: its
// buffer, the judgement of each step, the percentage shown and the clean-up on every way out.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/runcontext.h"

// Copies length bytes (more than 0) from the card at address into the file (readDirection
// 1) or from the file onto the card at address (readDirection 0), in chunks of the
// transfer buffer, showing the percentage done; a break or a failed step ends the run.
// The file is closed on every way out.
void TransferData(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t length,
                  uint32_t address, const RunContext& run);

// The loop on a buffer already obtained: chunk is its size; allocatedBuffer is the same
// buffer when the loop is to release it, null for a buffer of the caller's own.
void TransferInChunks(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t length,
                      uint32_t address, uint8_t* buffer, uint16_t chunk, void* allocatedBuffer,
                      const RunContext& run);

// The percentage shown after each chunk. Transfers of up to 512 bytes count bytes; longer
// ones count whole 512-byte units, so that the product stays within 32 bits for any length.
uint16_t TransferPercent(uint32_t done, uint32_t length);
