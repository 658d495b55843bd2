// The /ES command: wipes the whole card in a socket or drive. FLASH cards go through the
// FLASH erase (flasherase.h); ATA and SRAM cards are zeroed sector by sector here. The
// warning before the wipe is shared with the FTL and FFS2 formats.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "cardaccess/clientrequest.h"
#include "console/runcontext.h"

// FLASH cards are erased by the library block by block (at most unitLimit erase units),
// ATA and SRAM cards by writing zeros over every sector; the socket is reset afterwards.
void EraseCard(CardTarget target, uint16_t unitLimit, const RunContext& run);

// Prints the warning (unless silent) and asks "Proceed with Erase?"; a No ends the run with
// message 41.
void ConfirmErase(uint16_t socket, const RunContext& run);

// Bytes of an ATA or SRAM card by its geometry. A geometry of no sectors, or one of 4 GiB
// or more (beyond the 32-bit card offsets), ends the run with message 30.
uint32_t SectorEraseSize(const DriveGeometryReply& geometry);

// The drive flag byte that TARNEX keeps per drive, raised while sectors are zeroed.
// Sends `value` for the drive (1 = A:) and returns the value the client answers, which the
// caller sends back later to restore it; 0 when the request fails (not reported). The
// routine shares its name with the request packet, which is then named
// `struct DriveFlagRequest`.
uint8_t DriveFlagRequest(uint8_t drive, uint8_t value);
