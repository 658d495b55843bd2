/*
 * Formats numbers for the trace, padding with zeros: Hex(0x1E, 4) gives "0x001E".
 */
#include "traceformat.h"

#include <cstdio>

namespace cardbay {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

}  // namespace cardbay
