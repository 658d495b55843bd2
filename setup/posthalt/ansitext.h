#pragma once

#include <cstdint>
#include <string>

namespace posthalt {

// Tells whether a byte starts a two-byte character in the active code page. Null stands
// for a single-byte code page.
using LeadBytePredicate = bool (*)(uint8_t byte);

// Lower-cases the letters A to Z. The second byte of a two-byte character is never
// touched: it may look like an ASCII letter but is part of another character.
std::string LowerAnsi(const std::string& text, LeadBytePredicate isLeadByte);

// True when `part` occurs in `text` starting and ending on character boundaries, so a
// match never straddles half of a two-byte character. An empty part occurs everywhere.
bool ContainsAnsi(const std::string& text, const std::string& part, LeadBytePredicate isLeadByte);

}  // namespace posthalt
