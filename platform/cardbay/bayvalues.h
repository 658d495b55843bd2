// The value syntax of bay files: numbers, sizes, switches, lists. Each parser returns
// false for text that is not a valid value and then leaves its output alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bayconfig.h"

namespace cardbay {

// Decimal or 0x hexadecimal, no larger than `max`.
bool ParseNumber(const std::string& text, uint32_t max, uint32_t* value);
// A number of 16 or 8 bits.
bool ParseNumber16(const std::string& text, uint16_t* value);
bool ParseNumber8(const std::string& text, uint8_t* value);
// A number with an optional K or M suffix (binary multiples); the result fits 32 bits.
bool ParseSize(const std::string& text, uint32_t* value);
// yes/no or on/off.
bool ParseSwitch(const std::string& text, bool* value);
bool ParseCardKind(const std::string& text, CardKind* kind);
// One letter A to Z (either case), stored upper case.
bool ParseDriveLetter(const std::string& text, char* drive);
// Numbers separated by blanks, each no larger than `max`; empty text is an empty list.
bool ParseNumberList(const std::string& text, uint32_t max, std::vector<uint32_t>* values);
// Client driver names separated by blanks: TARNEX, MIRVA, BRENNIK.
bool ParseClients(const std::string& text, uint8_t* clients);
// Pairs subfunction=code in hex, separated by blanks or commas, e.g. "A1=1E B1=14". The
// subfunction is 0x80 to 0xFF and the code is not 0 (which would be success).
bool ParseFailRequests(const std::string& text, std::map<uint8_t, uint16_t>* pairs);

// Splits text at blanks and tabs.
std::vector<std::string> SplitWords(const std::string& text);
// Text without leading and trailing blanks, tabs and carriage returns.
std::string TrimBlanks(const std::string& text);

// A path of the bay file: an absolute path stays, a relative one starts at baseDirectory.
// Empty text is not a path.
bool ParsePath(const std::string& text, const std::string& baseDirectory, std::string* path);

}  // namespace cardbay
