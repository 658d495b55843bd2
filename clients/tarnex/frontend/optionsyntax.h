// How an argument splits into an option name and its value.
#pragma once

#include <cstdint>

// Two-character options keep the first character in the high byte (ES = 0x4553); 0 means
// the argument is not a well-formed option.
typedef uint16_t OptionCode;

constexpr OptionCode OptionName(char first, char second = 0) {
  return second ? static_cast<OptionCode>((static_cast<uint8_t>(first) << 8) |
                                          static_cast<uint8_t>(second))
                : static_cast<OptionCode>(static_cast<uint8_t>(first));
}

// Returns the code of the option at arg and moves arg to its value; *valuePresent is 1
// when the name was followed by ':' or '='. "--help" is the help option too.
OptionCode SplitOption(const char*& arg, uint16_t* valuePresent);
// 'H' for ?, H, HE, HEL, HELP (any case) ending the argument; the cursor moves past it.
OptionCode MatchHelp(const char*& cursor);
// One upper-cased name character, or 0 when it is not a digit, letter, '+' or '-'.
char ReadOptionChar(const char*& cursor, uint16_t* valuePresent, uint16_t* nameEnded);
