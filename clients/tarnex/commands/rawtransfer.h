// The /RS and /WS commands: raw bytes between a card's memory and a data file. Here the
// command itself (its options, the card and range checks, the card size, the data file);
// the copy loop is in transferdata.h.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "console/messagenumbers.h"
#include "console/runcontext.h"

struct RawTransferOptions {
  const char* fileName = "";
  uint32_t address = 0;          // the card's byte address of the first byte
  uint32_t length = 0xFFFFFFFF;  // 0xFFFFFFFF: to the card's end, or the whole file
  uint16_t readDirection = 1;    // 1 card to file (/RS), 0 file to card (/WS)
  CardTarget target = TARGET_NONE;
};

// Reads the card named by the target into the file, or writes the file onto the card,
// starting at the card's byte address. Every failure ends the run. Nothing is asked when
// the run assumes Yes.
void RawTransfer(const RawTransferOptions& options, const RunContext& run);

constexpr MessageCode RANGE_ON_CARD = 0;

// Whether a transfer's byte range lies on the card: RANGE_ON_CARD, MSG_OFFSET_BEYOND_CARD
// when the address is at or past the card's end, MSG_CANNOT_TRANSFER_LENGTH when
// address + length reaches past it (summed without wrapping).
MessageCode CheckTransferRange(uint32_t address, uint32_t length, uint32_t cardSize);

// The FLASH client's own idea of the size of the card in a socket: sends the card-size
// request (0xBB) to BRENNIK for the socket. Sets *valid to 1 and returns 0 when there is no
// answer (a handle of 0xFFFF, or a failed Card Services call); otherwise *valid is the
// answer's size-valid word and the result its size in bytes. A BRENNIK that is not
// installed ends the run, whatever the card.
//
// The routine bears the name of the request it sends: the packet type stays reachable
// as `struct CardSizeRequest`.
uint32_t CardSizeRequest(uint16_t socket, uint16_t* valid);
