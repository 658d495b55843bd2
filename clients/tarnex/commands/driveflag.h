// The drive flag byte that TARNEX keeps per drive.
#pragma once

#include <cstdint>

#include "cardaccess/clientrequest.h"

// Sends `value` for the drive (1 = A:) and returns the value the client answers, which the
// caller sends back later to restore it; 0 when the request fails (not reported). The
// routine shares its name with the request packet, which is then named
// `struct DriveFlagRequest`.
uint8_t DriveFlagRequest(uint8_t drive, uint8_t value);
