// The buffer of the raw-transfer loop: its size is the chunk of every library call.
#pragma once

#include <cstdint>

// Pages from the system's allocator.
constexpr uint16_t TRANSFER_BUFFER_SIZE = 0x8000;
// The routine's own buffer when the pages cannot be had.
constexpr uint16_t FALLBACK_BUFFER_SIZE = 512;
