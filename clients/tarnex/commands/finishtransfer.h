// The clean-up of the raw-transfer loop, on every way out of it.
#pragma once

#include <cstdint>
#include <cstdio>

// Unregisters the break handler, ends the progress line, shows the cursor, closes the data
// file, marks the media information of the drive as changed after a write to the card
// (readDirection 0, also a failed one), releases the allocated transfer buffer (null when
// the loop ran on its fall-back buffer) and leaves paging practically off for the rest of
// the run (page lines 0: a pause only when the line count wraps around).
void FinishTransfer(std::FILE* file, void* allocatedBuffer, uint8_t drive,
                    uint16_t readDirection);
