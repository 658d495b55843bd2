// Whole pages straight from the system's allocator, for the large transfer buffers.
#pragma once

#include <cstdint>

namespace host {

// Committed, readable and writable pages covering at least size bytes; null when the
// system refuses them.
void* AllocatePages(uint32_t size);

// Returns pages obtained from AllocatePages with the same size; null is passed over.
void FreePages(void* pages, uint32_t size);

}  // namespace host
