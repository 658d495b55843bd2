// File attributes in their MS-DOS form: read-only 0x01, hidden 0x02, system 0x04 and
// archive 0x20 are carried between card and host; the other bits are not.
#pragma once

#include <cstdint>

namespace host {

constexpr uint8_t CARRIED_ATTRIBUTES = 0x27;

// The carried bits the host holds for the path in *attributes (0 first). 1 on success.
uint16_t GetHostFileAttributes(const char* path, uint8_t* attributes);

// Gives the path the carried bits of `attributes`. Nonzero on success.
uint16_t SetHostFileAttributes(const char* path, uint8_t attributes);

}  // namespace host
