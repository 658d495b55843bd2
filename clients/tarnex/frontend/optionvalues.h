// The value parsers of the command line: numbers and card targets (ON/OFF is the card
// layer's word, cardaccess/onoffword.h).
#pragma once

#include <cstdint>

// Decimal, or hexadecimal after "0x". A value that does not fit in 32 bits is not ok.
// Without an ok flag, a bad number ends the run with message 12. With an end pointer, a
// ',' after at least one digit ends the number and *end points just after it.
uint32_t ParseNumber(const char* text, const char** end, uint16_t* ok);
// One letter names a drive (upper-cased in place), anything else a socket number up to
// 0x7FFF; an empty text ends the run with message 14, a bad number with message 12.
uint16_t ParseTarget(char* text);
