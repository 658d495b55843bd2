#include "host/consolekey.h"

#include <cstddef>

namespace host {
namespace {

constexpr uint8_t PREFIX_PLAIN = 0x00;
constexpr uint8_t PREFIX_ENHANCED = 0xE0;

// Extended codes of one key in the four shift states; 0: the key gives no code there.
struct ExtendedKey {
  uint16_t virtualKey;
  uint8_t normal, shift, ctrl, alt;
  bool alwaysEnhanced;  // F11 and F12 carry 0xE0 wherever they sit
};

// Virtual-key codes of the console input.
enum : uint16_t {
  VK_CLEAR_KEY = 0x0C,
  VK_PRIOR_KEY = 0x21,
  VK_NEXT_KEY = 0x22,
  VK_END_KEY = 0x23,
  VK_HOME_KEY = 0x24,
  VK_LEFT_KEY = 0x25,
  VK_UP_KEY = 0x26,
  VK_RIGHT_KEY = 0x27,
  VK_DOWN_KEY = 0x28,
  VK_INSERT_KEY = 0x2D,
  VK_DELETE_KEY = 0x2E,
  VK_F1_KEY = 0x70,
};

constexpr ExtendedKey EXTENDED_KEYS[] = {
    {VK_F1_KEY + 0, 0x3B, 0x54, 0x5E, 0x68, false}, {VK_F1_KEY + 1, 0x3C, 0x55, 0x5F, 0x69, false},
    {VK_F1_KEY + 2, 0x3D, 0x56, 0x60, 0x6A, false}, {VK_F1_KEY + 3, 0x3E, 0x57, 0x61, 0x6B, false},
    {VK_F1_KEY + 4, 0x3F, 0x58, 0x62, 0x6C, false}, {VK_F1_KEY + 5, 0x40, 0x59, 0x63, 0x6D, false},
    {VK_F1_KEY + 6, 0x41, 0x5A, 0x64, 0x6E, false}, {VK_F1_KEY + 7, 0x42, 0x5B, 0x65, 0x6F, false},
    {VK_F1_KEY + 8, 0x43, 0x5C, 0x66, 0x70, false}, {VK_F1_KEY + 9, 0x44, 0x5D, 0x67, 0x71, false},
    {VK_F1_KEY + 10, 0x85, 0x87, 0x89, 0x8B, true}, {VK_F1_KEY + 11, 0x86, 0x88, 0x8A, 0x8C, true},
    {VK_HOME_KEY, 0x47, 0x47, 0x77, 0x97, false},   {VK_UP_KEY, 0x48, 0x48, 0x8D, 0x98, false},
    {VK_PRIOR_KEY, 0x49, 0x49, 0x84, 0x99, false},  {VK_LEFT_KEY, 0x4B, 0x4B, 0x73, 0x9B, false},
    {VK_CLEAR_KEY, 0x00, 0x00, 0x8F, 0x00, false},  // keypad 5 without Num Lock
    {VK_RIGHT_KEY, 0x4D, 0x4D, 0x74, 0x9D, false},  {VK_END_KEY, 0x4F, 0x4F, 0x75, 0x9F, false},
    {VK_DOWN_KEY, 0x50, 0x50, 0x91, 0xA0, false},   {VK_NEXT_KEY, 0x51, 0x51, 0x76, 0xA1, false},
    {VK_INSERT_KEY, 0x52, 0x52, 0x92, 0xA2, false}, {VK_DELETE_KEY, 0x53, 0x53, 0x93, 0xA3, false},
};

// Alt with a letter gives the letter key's scan code, A to Z.
constexpr uint8_t ALT_LETTER_CODES[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// Alt with a digit of the main block: 1 to 9 are 0x78 to 0x80, 0 is 0x81.
constexpr uint8_t ALT_DIGIT_ONE = 0x78;
constexpr uint8_t ALT_DIGIT_ZERO = 0x81;

uint16_t Extended(uint8_t prefix, uint8_t code) {
  return static_cast<uint16_t>(prefix << 8 | code);
}

// Alt alone (not Ctrl+Alt, which is AltGr and types characters) with a letter or digit.
uint16_t AltKey(const ConsoleKeyEvent& event) {
  const uint16_t vk = event.virtualKey;
  if (vk >= 'A' && vk <= 'Z') return Extended(PREFIX_PLAIN, ALT_LETTER_CODES[vk - 'A']);
  if (vk >= '1' && vk <= '9') {
    return Extended(PREFIX_PLAIN, static_cast<uint8_t>(ALT_DIGIT_ONE + (vk - '1')));
  }
  if (vk == '0') return Extended(PREFIX_PLAIN, ALT_DIGIT_ZERO);
  return 0;
}

uint16_t ExtendedKeyCode(const ConsoleKeyEvent& event) {
  for (const ExtendedKey& key : EXTENDED_KEYS) {
    if (key.virtualKey != event.virtualKey) continue;
    const uint8_t code = event.alt     ? key.alt
                         : event.ctrl  ? key.ctrl
                         : event.shift ? key.shift
                                       : key.normal;
    if (code == 0) return 0;
    // The cursor block is told from the keypad by 0xE0, except with Alt.
    const bool enhanced = key.alwaysEnhanced || (event.enhanced && !event.alt);
    return Extended(enhanced ? PREFIX_ENHANCED : PREFIX_PLAIN, code);
  }
  return 0;
}

}  // namespace

uint16_t TranslateConsoleKey(const ConsoleKeyEvent& event) {
  if (event.alt && !event.ctrl) {
    const uint16_t key = AltKey(event);
    if (key != 0) return key;
  }
  if (event.character != 0) return event.character;
  return ExtendedKeyCode(event);
}

}  // namespace host
