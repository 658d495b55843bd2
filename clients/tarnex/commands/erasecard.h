// The /ES command: wipes the whole card in a socket or drive.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "cardaccess/clientrequest.h"
#include "console/runcontext.h"

// FLASH cards are erased by the library block by block (at most unitLimit erase units),
// ATA and SRAM cards by writing zeros over every sector; the socket is reset afterwards.
void EraseCard(CardTarget target, uint16_t unitLimit, const RunContext& run);

// Bytes of an ATA or SRAM card by its geometry. A geometry of no sectors, or one of 4 GiB
// or more (beyond the 32-bit card offsets), ends the run with message 30.
uint32_t SectorEraseSize(const DriveGeometryReply& geometry);
