// The FLASH client's own idea of the size of the card in a socket.
#pragma once

#include <cstdint>

// Sends the card-size request (0xBB) to BRENNIK for the socket. Sets *valid to 1 and
// returns 0 when there is no answer (a handle of 0xFFFF, or a failed Card Services call);
// otherwise *valid is the answer's size-valid word and the result its size in bytes. A
// BRENNIK that is not installed ends the run, whatever the card.
//
// The routine bears the name of the request it sends: the packet type stays reachable
// as `struct CardSizeRequest`.
uint32_t CardSizeRequest(uint16_t socket, uint16_t* valid);
