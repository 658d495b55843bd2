// Field writers shared by the formatted-print engine and the memory dump. Everything is
// written character by character through the stream's PutChar, so it is paged.
#pragma once

#include <cstddef>
#include <cstdint>

class OutputStream;

// Shown for a text or record pointer that is null.
constexpr char NULL_TEXT[] = "<NULL>";

// count copies of fill.
void WriteFill(OutputStream& out, char fill, uint32_t count);

// The fill before a field of `length` characters (nothing when left-aligned) and after it
// (only when left-aligned).
void WriteLeadingFill(OutputStream& out, char fill, uint16_t width, uint32_t length,
                      bool leftAlign);
void WriteTrailingFill(OutputStream& out, char fill, uint16_t width, uint32_t length,
                       bool leftAlign);

// A number in base 10 or 16 (digits upper case). A nonzero width is both the minimum
// field and the maximum number of digits: only the last `width` digits are shown. The
// fill goes before the minus sign.
void WriteNumber(OutputStream& out, uint64_t magnitude, bool negative, unsigned base,
                 uint16_t width, bool leftAlign, char fill);

// Length of a text, looking at no more than `limit` characters when limit is not 0.
size_t BoundedLength(const char* text, uint16_t limit);
size_t BoundedWideLength(const uint16_t* text, uint16_t limit);
