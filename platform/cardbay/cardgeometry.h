// The geometry TARNEX reports for a card: three factors whose product times 512 is the
// capacity.
#pragma once

#include <cstdint>

#include "bayconfig.h"

namespace cardbay {

// Cylinders, heads (up to 16) and sectors per track (up to 63) whose product is the
// card's sector count when such factors exist; otherwise 16 heads, 63 sectors and the
// cylinders that fit, which covers a little less than the card.
Geometry DeriveGeometry(uint32_t size);
// The bay file's geometry, else the derived one.
Geometry CardGeometry(const SocketConfig& card);

}  // namespace cardbay
