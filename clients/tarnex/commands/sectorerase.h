// Erasing an ATA or SRAM card by writing zeros over every 512-byte sector.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

class CardSession;

constexpr uint32_t ERASE_SECTOR_SIZE = 512;
// From this size on the erase asks a second time and counts sectors instead of percent.
constexpr uint32_t LargeCardSize = 0x1400000;

// Zeros `size` bytes of the card the session holds. Failing sectors are counted as bad;
// the first sector failing, a pulled card, too many bad sectors or Ctrl+C end the run. The
// session's volume is closed on every way out.
void EraseSectors(CardSession& card, uint32_t size, const RunContext& run);

// Every way out of EraseSectors, before an error is reported: the break handler off, the
// progress line ended, the cursor shown, the drive flag given back its earlier value, the
// socket reset and the session's volume closed.
void FinishSectorErase(CardSession& card, uint8_t previousFlag, const RunContext& run);
