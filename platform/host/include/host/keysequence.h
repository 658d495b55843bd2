// Turns the bytes a terminal sends for one keystroke into one key code: an escape
// sequence of an arrow or function key becomes one extended key, as a PC keyboard
// reports it ((0xE0 or 0x00) << 8 | scan code).
#pragma once

#include <cstdint>

namespace host {

enum : uint16_t {
  KEY_ESCAPE = 0x1B,
  KEY_UP = 0xE048,
  KEY_DOWN = 0xE050,
  KEY_LEFT = 0xE04B,
  KEY_RIGHT = 0xE04D,
  KEY_HOME = 0xE047,
  KEY_END = 0xE04F,
  KEY_PAGE_UP = 0xE049,
  KEY_PAGE_DOWN = 0xE051,
  KEY_INSERT = 0xE052,
  KEY_DELETE = 0xE053,
  KEY_F1 = 0x003B,  // F1 to F10 are 0x003B to 0x0044
  KEY_F11 = 0xE085,
  KEY_F12 = 0xE086,
  KEY_UNKNOWN_SEQUENCE = 0xE000,  // an escape sequence of a key without a PC code
};

// Where the bytes of a keystroke come from.
class KeyByteSource {
 public:
  virtual ~KeyByteSource() = default;
  // The next byte, waiting at most timeoutMs (negative: without limit); -1 when none came.
  virtual int NextByte(int timeoutMs) = 0;
  // Gives a byte back; it is the next one NextByte returns.
  virtual void PushBack(uint8_t byte) = 0;
};

// How long the rest of an escape sequence may take to arrive after its first byte.
constexpr int SEQUENCE_TIMEOUT_MS = 60;

// Reads one keystroke. Returns 0 when the source has no byte at all.
uint16_t DecodeKey(KeyByteSource& source);

}  // namespace host
