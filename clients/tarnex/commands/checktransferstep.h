// The judgement of one read or write step of the raw-transfer loop.
#pragma once

#include <cstdint>
#include <cstdio>

// Returns only when the step succeeded (ok non-zero) and no break was requested. Else it
// finishes the transfer (FinishTransfer) and ends the run: a break with "Operation
// aborted by user.", a failed step after a short wait with "Card has been removed!" when
// the card is gone, otherwise with the failure of the card or the file that the
// direction and the step name.
void CheckTransferStep(uint16_t ok, uint16_t readDirection, uint16_t isReadStep, uint8_t drive,
                       std::FILE* file, void* allocatedBuffer);
