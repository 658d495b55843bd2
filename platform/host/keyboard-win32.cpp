// Keystrokes from the console input itself ("CONIN$"), so that redirected standard input
// never answers a query. Console input events need no key mode: they come without echo
// and without waiting for Enter, and Ctrl+C stays a control event, not a key.
#include <windows.h>

#include "host/console.h"
#include "host/consolekey.h"

namespace host {
namespace {

HANDLE consoleInput = INVALID_HANDLE_VALUE;
bool opened = false;
bool inputLost = false;  // the console went away or a read failed

// A key held down arrives as one event with a repeat count.
uint16_t repeatedKey = 0;
uint16_t repeatsLeft = 0;

HANDLE ConsoleInput() {
  if (!opened) {
    opened = true;
    HANDLE input =
        ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (input != INVALID_HANDLE_VALUE && !::GetConsoleMode(input, &mode)) {
      ::CloseHandle(input);  // a file or device of that name, not a console
      input = INVALID_HANDLE_VALUE;
    }
    consoleInput = input;
  }
  return inputLost ? INVALID_HANDLE_VALUE : consoleInput;
}

// The key of an input event; 0 for events that are not a key press giving a key.
uint16_t KeyOf(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return 0;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const DWORD state = key.dwControlKeyState;
  ConsoleKeyEvent event;
  event.virtualKey = key.wVirtualKeyCode;
  event.character = static_cast<uint8_t>(key.uChar.AsciiChar);
  event.enhanced = (state & ENHANCED_KEY) != 0;
  event.shift = (state & SHIFT_PRESSED) != 0;
  event.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  event.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  return TranslateConsoleKey(event);
}

}  // namespace

// Nothing to switch: see above.
KeyInputSession::KeyInputSession() = default;
KeyInputSession::~KeyInputSession() = default;

bool HasKeyInput() {
  return ConsoleInput() != INVALID_HANDLE_VALUE;
}

bool KeyWaiting() {
  if (repeatsLeft > 0) return true;
  const HANDLE input = ConsoleInput();
  if (input == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD records[32];
  DWORD count = 0;
  if (!::PeekConsoleInputA(input, records, sizeof(records) / sizeof(records[0]), &count)) {
    return false;
  }
  DWORD firstKey = 0;
  while (firstKey < count && KeyOf(records[firstKey]) == 0) ++firstKey;
  // Events before the first key (key releases, Shift alone, focus, mouse, resizing) are
  // dropped, so that they neither fill the input nor hide a key behind them.
  if (firstKey > 0) {
    DWORD dropped = 0;
    ::ReadConsoleInputA(input, records, firstKey, &dropped);
  }
  return firstKey < count;
}

uint16_t ReadKey() {
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return repeatedKey;
  }
  const HANDLE input = ConsoleInput();
  if (input == INVALID_HANDLE_VALUE) return 0;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::ReadConsoleInputA(input, &record, 1, &count) || count != 1) {
      inputLost = true;
      return 0;
    }
    const uint16_t key = KeyOf(record);
    if (key == 0) continue;
    const WORD repeat = record.Event.KeyEvent.wRepeatCount;
    if (repeat > 1) {
      repeatedKey = key;
      repeatsLeft = static_cast<uint16_t>(repeat - 1);
    }
    return key;
  }
}

}  // namespace host
