// Turns a key-down event of a console input into one key code as a PC keyboard reports it:
// the character code, or (0x00 or 0xE0) << 8 | extended code for function keys, the
// cursor block, the keypad without Num Lock, and Alt with a letter or a digit.
#pragma once

#include <cstdint>

namespace host {

struct ConsoleKeyEvent {
  uint16_t virtualKey = 0;  // the console's virtual-key code
  uint8_t character = 0;    // the character in the input code page; 0 when none
  bool enhanced = false;    // a key of the separate cursor block (not the keypad)
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key code of the event; 0 when the event gives no key (a modifier key on its own, or
// a key without a character and without an extended code in that shift state).
uint16_t TranslateConsoleKey(const ConsoleKeyEvent& event);

}  // namespace host
