// Number forms of trace lines.
#pragma once

#include <cstdint>
#include <string>

namespace cardbay {

// "0x" and upper-case hex digits, at least `digits` of them.
std::string Hex(uint32_t value, int digits = 1);

}  // namespace cardbay
