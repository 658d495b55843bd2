// The /RS and /WS commands: raw bytes between a card's memory and a data file.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"

struct RawTransferOptions {
  const char* fileName = "";
  uint32_t address = 0;            // the card's byte address of the first byte
  uint32_t length = 0xFFFFFFFF;    // 0xFFFFFFFF: to the card's end, or the whole file
  uint16_t readDirection = 1;      // 1 card to file (/RS), 0 file to card (/WS)
  CardTarget target = TARGET_NONE;
};

// Reads the card named by the target into the file, or writes the file onto the card,
// starting at the card's byte address. Every failure ends the run. Nothing is asked when
// the run assumes Yes.
void RawTransfer(const RawTransferOptions& options, const RunContext& run);
