// The copy loop of the raw transfer, between the card's memory and the data file.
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
// buffer when FinishTransfer is to release it, null for a buffer of the caller's own.
void TransferInChunks(std::FILE* file, uint8_t drive, uint16_t readDirection, uint32_t length,
                      uint32_t address, uint8_t* buffer, uint16_t chunk, void* allocatedBuffer,
                      const RunContext& run);
