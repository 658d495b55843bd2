#pragma once

#include <cstdint>

namespace cardbay {

uint32_t ProcessId();

}  // namespace cardbay
