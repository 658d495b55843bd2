// The client drivers by name and by Card Services handle.
#pragma once

#include <cstdint>

namespace cardbay {

// The client (CLIENT_TARNEX, ...) of that exact name; 0 for any other name.
uint8_t ClientNamed(const char* name);
uint16_t ClientHandle(uint8_t client);
// The client whose handle is in the low 16 bits; 0 for none.
uint8_t ClientOfHandle(uint32_t handle);

}  // namespace cardbay
