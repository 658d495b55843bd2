// Console key events to key codes: characters as they are, function keys, the cursor
// block and the keypad as PC extended codes, in the same codes the terminal decoder gives.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/consolekey.h"
#include "host/keysequence.h"

namespace {

// Virtual-key codes of the console input.
enum : uint16_t {
  // The Windows headers define these same names as macros, so including them ahead of this enum
  // would break it.
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_CAPITAL = 0x14,
  VK_CLEAR = 0x0C,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_NUMPAD7 = 0x67,
  VK_F1 = 0x70,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
};

// Each flag is its own bit, so rows combine them with |. ENHANCED marks the separate cursor block;
// the same virtual key without it comes from the keypad.
enum Mods : unsigned { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4, ENHANCED = 8 };

struct KeyCase {
  std::string what;
  uint16_t virtualKey;
  // The character the event carries, or 0 when the key types none.
  uint8_t character;
  unsigned mods;
  // The expected code. Characters have a zero high byte, extended keys have 0xE0 or 0 there above
  // a key number, and 0 as a whole means no key.
  uint16_t key;
};

host::ConsoleKeyEvent Event(const KeyCase& c) {
  host::ConsoleKeyEvent event;
  event.virtualKey = c.virtualKey;
  event.character = c.character;
  event.shift = (c.mods & SHIFT) != 0;
  event.ctrl = (c.mods & CTRL) != 0;
  event.alt = (c.mods & ALT) != 0;
  event.enhanced = (c.mods & ENHANCED) != 0;
  return event;
}

// A failed row does not stop the rest; its description is added to the message.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(host::TranslateConsoleKey(Event(c)), c.key) << c.what;
  }
}

// When the event carries a character, that is the code and the virtual key does not matter: key
// 0xDE with character 0xE9 gives 0xE9. Ctrl with Alt counts as AltGr and keeps '@', although Alt
// alone with a letter gives an extended code.
TEST(ConsoleKey, CharactersAreTheirCode) {
  ExpectKeys({
      {"y", 'Y', 'y', NONE, 'y'},
      {"Shift+N", 'N', 'N', SHIFT, 'N'},
      {"Enter", 0x0D, '\r', NONE, '\r'},
      {"Esc", 0x1B, 0x1B, NONE, 0x1B},
      {"Ctrl+A", 'A', 0x01, CTRL, 0x01},
      {"a character beyond ASCII", 0xDE, 0xE9, NONE, 0xE9},
      {"AltGr (Ctrl+Alt) types its character", 'Q', '@', CTRL | ALT, '@'},
      {"keypad 7 with Num Lock", VK_NUMPAD7, '7', NONE, '7'},
  });
}

// Up is 0x48 in the low byte, with 0xE0 above it from the cursor block and 0 from the keypad.
// Shift changes nothing, while Ctrl picks another number, so Left goes from 0x4B to 0x73. Alt
// picks a third and drops the E0 even for an enhanced key: Up becomes 0x0098.
TEST(ConsoleKey, CursorBlockCarriesE0AndKeypadZero) {
  ExpectKeys({
      {"Up", VK_UP, 0, ENHANCED, 0xE048},
      {"Down", VK_DOWN, 0, ENHANCED, 0xE050},
      {"Left", VK_LEFT, 0, ENHANCED, 0xE04B},
      {"Right", VK_RIGHT, 0, ENHANCED, 0xE04D},
      {"Home", VK_HOME, 0, ENHANCED, 0xE047},
      {"End", VK_END, 0, ENHANCED, 0xE04F},
      {"Page Up", VK_PRIOR, 0, ENHANCED, 0xE049},
      {"Page Down", VK_NEXT, 0, ENHANCED, 0xE051},
      {"Insert", VK_INSERT, 0, ENHANCED, 0xE052},
      {"Delete", VK_DELETE, 0, ENHANCED, 0xE053},
      {"keypad Up without Num Lock", VK_UP, 0, NONE, 0x0048},
      {"keypad Delete without Num Lock", VK_DELETE, 0, NONE, 0x0053},
      {"Shift+Up", VK_UP, 0, SHIFT | ENHANCED, 0xE048},
      {"Ctrl+Left", VK_LEFT, 0, CTRL | ENHANCED, 0xE073},
      {"Ctrl+Page Up", VK_PRIOR, 0, CTRL | ENHANCED, 0xE084},
      {"Ctrl+keypad Home", VK_HOME, 0, CTRL, 0x0077},
      {"Alt+Up has no E0", VK_UP, 0, ALT | ENHANCED, 0x0098},
      {"Alt+Delete", VK_DELETE, 0, ALT | ENHANCED, 0x00A3},
      {"Ctrl+keypad 5", VK_CLEAR, 0, CTRL, 0x008F},
  });
}

// F1 to F10 are consecutive in each state, so F10 is 0x3B + 9 = 0x44. Shift starts at 0x54, and
// Ctrl and Alt follow ten apart at 0x5E and 0x68. F11 and F12 lie outside these runs: they carry
// E0 and take a pair of codes per state from 0x85, which puts Ctrl+F12 at 0x85 + 4 + 1 = 0x8A.
TEST(ConsoleKey, FunctionKeysInEachShiftState) {
  ExpectKeys({
      {"F1", VK_F1, 0, NONE, 0x003B},
      {"F10", VK_F10, 0, NONE, 0x0044},
      {"Shift+F1", VK_F1, 0, SHIFT, 0x0054},
      {"Ctrl+F1", VK_F1, 0, CTRL, 0x005E},
      {"Alt+F1", VK_F1, 0, ALT, 0x0068},
      {"Alt+F10", VK_F10, 0, ALT, 0x0071},
      {"F11", VK_F11, 0, NONE, 0xE085},
      {"F12", VK_F12, 0, NONE, 0xE086},
      {"Shift+F11", VK_F11, 0, SHIFT, 0xE087},
      {"Ctrl+F12", VK_F12, 0, CTRL, 0xE08A},
      {"Alt+F12", VK_F12, 0, ALT, 0xE08C},
      {"Alt wins over Ctrl and Shift", VK_F1, 0, SHIFT | CTRL | ALT, 0x0068},
  });
}

// Letter codes follow the keyboard rows, not the alphabet: Q is 0x10, A is 0x1E and Z is 0x2C, so
// they cannot be computed from the letter. Digits run from 0x78 for 1 to 0x80 for 9, with 0 last
// at 0x81. A key with no such code, like '-', falls back to its character.
TEST(ConsoleKey, AltWithLetterOrDigitGivesItsExtendedCode) {
  ExpectKeys({
      {"Alt+Y (not an answer Y)", 'Y', 'y', ALT, 0x0015},
      {"Alt+N", 'N', 'n', ALT, 0x0031},
      {"Alt+A", 'A', 'a', ALT, 0x001E},
      {"Alt+Z", 'Z', 'z', ALT, 0x002C},
      {"Alt+Shift+Q", 'Q', 'Q', ALT | SHIFT, 0x0010},
      {"Alt+1", '1', '1', ALT, 0x0078},
      {"Alt+9", '9', '9', ALT, 0x0080},
      {"Alt+0", '0', '0', ALT, 0x0081},
      {"Alt with another key types it", 0xBD, '-', ALT, '-'},
  });
}

// 0 is the answer for "no key", so a modifier pressed on its own must not look like input. The
// same goes for a combination that neither types a character nor has an extended code, such as
// Ctrl+5.
TEST(ConsoleKey, EventsWithoutKeyGiveNothing) {
  ExpectKeys({
      {"Shift alone", VK_SHIFT, 0, SHIFT, 0},
      {"Ctrl alone", VK_CONTROL, 0, CTRL, 0},
      {"Alt alone", VK_MENU, 0, ALT, 0},
      {"Caps Lock", VK_CAPITAL, 0, NONE, 0},
      {"keypad 5 without Num Lock", VK_CLEAR, 0, NONE, 0},
      {"Ctrl+digit types nothing", '5', 0, CTRL, 0},
  });
}

// A key gives the same code whether it is read from a terminal or from a console.
TEST(ConsoleKey, SameCodesAsTheTerminalDecoder) {
  // The expected values are the terminal decoder's own constants, so changing a code on one side
  // only fails here.
  ExpectKeys({
      {"Up", VK_UP, 0, ENHANCED, host::KEY_UP},
      {"Down", VK_DOWN, 0, ENHANCED, host::KEY_DOWN},
      {"Left", VK_LEFT, 0, ENHANCED, host::KEY_LEFT},
      {"Right", VK_RIGHT, 0, ENHANCED, host::KEY_RIGHT},
      {"Home", VK_HOME, 0, ENHANCED, host::KEY_HOME},
      {"End", VK_END, 0, ENHANCED, host::KEY_END},
      {"Page Up", VK_PRIOR, 0, ENHANCED, host::KEY_PAGE_UP},
      {"Page Down", VK_NEXT, 0, ENHANCED, host::KEY_PAGE_DOWN},
      {"Insert", VK_INSERT, 0, ENHANCED, host::KEY_INSERT},
      {"Delete", VK_DELETE, 0, ENHANCED, host::KEY_DELETE},
      {"F1", VK_F1, 0, NONE, host::KEY_F1},
      {"F11", VK_F11, 0, NONE, host::KEY_F11},
      {"F12", VK_F12, 0, NONE, host::KEY_F12},
      {"Esc", 0x1B, 0x1B, NONE, host::KEY_ESCAPE},
  });
}

}  // namespace
