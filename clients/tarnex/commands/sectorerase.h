// Erasing an ATA or SRAM card by writing zeros over every 512-byte sector.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

constexpr uint32_t ERASE_SECTOR_SIZE = 512;
// From this size on the erase asks a second time and counts sectors instead of percent.
constexpr uint32_t LargeCardSize = 0x1400000;

// Zeros `size` bytes of the card behind the open, locked drive (1 = A:) on `socket`.
// Failing sectors are counted as bad; the first sector failing, a pulled card, too many bad
// sectors or Ctrl+C end the run. The volume is closed on every way out.
void EraseSectors(uint8_t drive, uint32_t size, uint16_t socket, const RunContext& run);

// Every way out of EraseSectors, before an error is reported: the break handler off, the
// progress line ended, the cursor shown, the drive flag given back its earlier value, the
// socket reset and the volume closed.
void FinishSectorErase(uint8_t drive, uint16_t socket, uint8_t previousFlag,
                       const RunContext& run);
