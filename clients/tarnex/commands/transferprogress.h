// The percentage a raw transfer shows after each chunk.
#pragma once

#include <cstdint>

// Transfers of up to 512 bytes count bytes; longer ones count whole 512-byte units, so
// that the product stays within 32 bits for any length.
uint16_t TransferPercent(uint32_t done, uint32_t length);
