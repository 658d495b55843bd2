#include "host/keysequence.h"

namespace host {
namespace {

// Longest escape sequence taken as one key; anything longer is not a key.
constexpr int MAX_SEQUENCE_BYTES = 16;
constexpr unsigned MAX_PARAMETER = 1000;

uint16_t FunctionKey(unsigned number) {
  if (number >= 1 && number <= 10) return static_cast<uint16_t>(KEY_F1 + number - 1);
  if (number == 11) return KEY_F11;
  if (number == 12) return KEY_F12;
  return KEY_UNKNOWN_SEQUENCE;
}

// Final letters shared by the CSI and SS3 forms of the cursor keys.
uint16_t CursorKey(int final) {
  switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    default: return KEY_UNKNOWN_SEQUENCE;
  }
}

// ESC [ n ~ keys (VT220 style numbering).
uint16_t NumberedKey(unsigned number) {
  switch (number) {
    case 1:
    case 7: return KEY_HOME;
    case 2: return KEY_INSERT;
    case 3: return KEY_DELETE;
    case 4:
    case 8: return KEY_END;
    case 5: return KEY_PAGE_UP;
    case 6: return KEY_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(number - 11);
    case 23:
    case 24: return FunctionKey(number - 12);
    default: return KEY_UNKNOWN_SEQUENCE;
  }
}

// After ESC [: parameters, intermediates and a final byte. The first parameter alone
// selects the key; modifiers (";5" for Ctrl and the like) are not told apart.
uint16_t DecodeControlSequence(KeyByteSource& source) {
  unsigned first = 0;
  bool inFirst = true;
  for (int i = 0; i < MAX_SEQUENCE_BYTES; ++i) {
    const int b = source.NextByte(SEQUENCE_TIMEOUT_MS);
    if (b < 0) return KEY_UNKNOWN_SEQUENCE;
    if (i == 0 && b == '[') {  // ESC [ [ A..E: F1 to F5 of the Linux console
      const int letter = source.NextByte(SEQUENCE_TIMEOUT_MS);
      if (letter >= 'A' && letter <= 'E') return FunctionKey(letter - 'A' + 1);
      return KEY_UNKNOWN_SEQUENCE;
    }
    if (b >= '0' && b <= '9') {
      if (inFirst && first < MAX_PARAMETER) first = first * 10 + static_cast<unsigned>(b - '0');
    } else if (b >= 0x20 && b <= 0x3F) {
      inFirst = false;  // separator, further parameters or intermediate bytes
    } else if (b >= 0x40 && b <= 0x7E) {
      return b == '~' ? NumberedKey(first) : CursorKey(b);
    } else {
      // A control byte cannot be part of the sequence: it is the next keystroke.
      source.PushBack(static_cast<uint8_t>(b));
      return KEY_UNKNOWN_SEQUENCE;
    }
  }
  return KEY_UNKNOWN_SEQUENCE;
}

// After ESC O: one final byte (cursor keys in application mode, F1 to F4).
uint16_t DecodeSingleShift(int final) {
  if (final >= 'P' && final <= 'S') return FunctionKey(static_cast<unsigned>(final - 'P' + 1));
  return CursorKey(final);
}

// A UTF-8 lead byte is followed by its continuation bytes: they belong to the same key.
void SkipContinuationBytes(KeyByteSource& source, int lead) {
  int expected = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    expected = 1;
  else if (lead >= 0xE0 && lead <= 0xEF)
    expected = 2;
  else if (lead >= 0xF0 && lead <= 0xF4)
    expected = 3;
  for (int i = 0; i < expected; ++i) {
    const int b = source.NextByte(SEQUENCE_TIMEOUT_MS);
    if (b < 0) return;
    if ((b & 0xC0) != 0x80) {
      source.PushBack(static_cast<uint8_t>(b));
      return;
    }
  }
}

}  // namespace

uint16_t DecodeKey(KeyByteSource& source) {
  const int first = source.NextByte(-1);
  if (first < 0) return 0;
  if (first != KEY_ESCAPE) {
    SkipContinuationBytes(source, first);
    return static_cast<uint16_t>(first);
  }
  const int second = source.NextByte(SEQUENCE_TIMEOUT_MS);
  if (second < 0) return KEY_ESCAPE;  // a lone Esc
  if (second == '[') {
    const int third = source.NextByte(SEQUENCE_TIMEOUT_MS);
    if (third < 0) {
      source.PushBack('[');
      return KEY_ESCAPE;
    }
    source.PushBack(static_cast<uint8_t>(third));
    return DecodeControlSequence(source);
  }
  if (second == 'O') {
    const int final = source.NextByte(SEQUENCE_TIMEOUT_MS);
    if (final < 0) {
      source.PushBack('O');
      return KEY_ESCAPE;
    }
    return DecodeSingleShift(final);
  }
  // Esc followed by another key (Alt+key, or Esc pressed twice): Esc now, the key next.
  source.PushBack(static_cast<uint8_t>(second));
  return KEY_ESCAPE;
}

}  // namespace host
