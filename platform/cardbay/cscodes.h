// Card Services return codes the bay gives besides those tarnex names.
#pragma once

#include <cstdint>

#include "kelva.h"

namespace cardbay {

constexpr uint32_t CS_BAD_HANDLE = 0x21;
// Every call while Card Services are absent (a faulty bay, or present = no).
constexpr uint32_t CS_SERVICES_ABSENT = CS_OUT_OF_RESOURCE;
// A setting that could not be kept because the state file cannot be written.
constexpr uint32_t CS_STATE_NOT_KEPT = CS_OUT_OF_RESOURCE;

}  // namespace cardbay
