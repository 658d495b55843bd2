// The option parser: the pre-pass that settles silent mode and the main pass that fills
// the settings record.
#pragma once

#include <cstdint>

#include "cardaccess/onoffword.h"  // the ON/OFF values of /FL, /VR, /PS and /PF

// Two-character options keep the first character in the high byte (ES = 0x4553); 0 means
// the argument is not a well-formed option.
typedef uint16_t OptionCode;

constexpr OptionCode OptionName(char first, char second = 0) {
  return second ? static_cast<OptionCode>((static_cast<uint8_t>(first) << 8) |
                                          static_cast<uint8_t>(second))
                : static_cast<OptionCode>(static_cast<uint8_t>(first));
}

// Removes /E, /TB and /TP from the vector (shifting the later arguments down) and toggles
// silentMode for every /E without a value.
void PreScanOptions(int& argc, char** argv, uint16_t& silentMode);
// Fills Settings from argv[1] .. argv[argc - 1]. Help, /UH, /PF and every error end the
// run. Value texts are edited in place (a drive letter is upper-cased, /ES:n,m is cut).
void ParseOptions(int argc, char** argv);

// Returns the code of the option at arg and moves arg to its value; *valuePresent is 1
// when the name was followed by ':' or '='.
OptionCode SplitOption(const char*& arg, uint16_t* valuePresent);
// 'H' for ?, H, HE, HEL, HELP (any case) ending the argument; the cursor moves past it.
OptionCode MatchHelp(const char*& cursor);
// One upper-cased name character, or 0 when it is not a digit, letter, '+' or '-'.
char ReadOptionChar(const char*& cursor, uint16_t* valuePresent, uint16_t* nameEnded);

// Decimal, or hexadecimal after "0x". A value that does not fit in 32 bits is not ok.
// Without an ok flag, a bad number ends the run with message 12. With an end pointer, a
// ',' after at least one digit ends the number and *end points just after it.
uint32_t ParseNumber(const char* text, const char** end, uint16_t* ok);
// One letter names a drive (upper-cased in place), anything else a socket number up to
// 0x7FFF; an empty text ends the run with message 14, a bad number with message 12.
uint16_t ParseTarget(char* text);

// The usage text (three blocks and three newlines) and the extended usage text of /UH.
// Both print unconditionally; callers test silent mode.
void PrintUsage();
void PrintExtendedUsage();
