// The 128 bytes of identify data the drivers answer for a card.
#pragma once

#include <cstdint>

#include "bay.h"
#include "bayconfig.h"

namespace cardbay {

constexpr uint16_t PARTITION_NONE = 0;
constexpr uint16_t PARTITION_FFS2 = 3;

// Words 0 to 63 of an ATA IDENTIFY DEVICE block for a card of that size and geometry.
IdentifyData AtaIdentifyData(uint32_t size, const Geometry& geometry, uint16_t socket);
// One physical region over the whole card, bias address 0.
IdentifyData SramIdentifyData(uint32_t size);
// One physical region record over the whole card.
IdentifyData FlashIdentifyData(uint32_t size, uint32_t eraseBlock, uint16_t partitionType);

// The bay file's identify data, else the data synthesised for the card's kind (zeros for
// a card of kind other).
IdentifyData CardIdentifyData(Bay& bay, uint16_t socket);

}  // namespace cardbay
