/*
 * Lays out numbers and padding in fields and measures text within a limit. WriteNumber collects
 * its digits first, because the leading fill depends on their count, then sends fill, sign and
 * digits to the stream in order. The leading and trailing fill writers test opposite alignments,
 * so a caller can call both and at most one writes.
 */
#include "console/fieldwriters.h"

#include "console/outputstream.h"

void WriteFill(OutputStream& out, char fill, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out.PutChar(fill);
}

void WriteLeadingFill(OutputStream& out, char fill, uint16_t width, uint32_t length,
                      bool leftAlign) {
  if (!leftAlign && length < width) WriteFill(out, fill, width - length);
}

void WriteTrailingFill(OutputStream& out, char fill, uint16_t width, uint32_t length,
                       bool leftAlign) {
  if (leftAlign && length < width) WriteFill(out, fill, width - length);
}

void WriteNumber(OutputStream& out, uint64_t magnitude, bool negative, unsigned base,
                 uint16_t width, bool leftAlign, char fill) {
  char digits[64];  // enough for 64 bits in base 2 and up
  unsigned count = 0;
  // Runs at least once, so zero still gives one digit; digits are stored lowest first.
  do {
    const unsigned digit = static_cast<unsigned>(magnitude % base);
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
    magnitude /= base;
  } while (magnitude != 0);

  const uint32_t length = count + (negative ? 1 : 0);
  WriteLeadingFill(out, fill, width, length, leftAlign);
  if (negative) out.PutChar('-');
  // With width 3, 12345 prints as 345.
  for (unsigned k = count; k-- > 0;) {
    if (width == 0 || k < width) out.PutChar(digits[k]);
  }
  WriteTrailingFill(out, fill, width, length, leftAlign);
}

// The limit is tested before the character is read, so a text of exactly that length needs no
// terminator.
size_t BoundedLength(const char* text, uint16_t limit) {
  size_t length = 0;
  while ((limit == 0 || length < limit) && text[length] != '\0') ++length;
  return length;
}

size_t BoundedWideLength(const uint16_t* text, uint16_t limit) {
  size_t length = 0;
  while ((limit == 0 || length < limit) && text[length] != 0) ++length;
  return length;
}
