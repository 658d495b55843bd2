#pragma once

#include <cstdio>
#include <string>

namespace posthalt {

// Shows control and non-ASCII bytes as \xNN so that test names stay on one readable line.
inline std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace posthalt
