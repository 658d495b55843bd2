// The bay's own uses of the Card Services return codes.
#pragma once

#include <cstdint>

#include "cardlibs/kelva.h"

namespace cardbay {

// Every call while Card Services are absent (a faulty bay, or present = no).
constexpr uint32_t CS_SERVICES_ABSENT = CS_OUT_OF_RESOURCE;
// A setting that could not be kept because the state file cannot be written.
constexpr uint32_t CS_STATE_NOT_KEPT = CS_OUT_OF_RESOURCE;

}  // namespace cardbay
