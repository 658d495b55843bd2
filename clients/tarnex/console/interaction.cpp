// The Yes/No query, progress in place, the break flag, the cursor and tick waits.
#include "console/interaction.h"

#include <cstring>

#include "console/outputstream.h"
#include "host/breakflag.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/sleep.h"

volatile uint16_t BreakRequested = 0;

namespace {

constexpr uint32_t TICK_MS = 55;
constexpr uint32_t KEY_POLL_MS = 20;  // keys are never lost: they wait in the console input
constexpr char DECLINED = 'N';

bool Silent() {
  return Output != nullptr && Output->silent;
}

char UpperCase(uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The accepted character, or 0 for a key that is not among the allowed ones.
char AllowedAnswer(uint16_t key, const char* allowedKeys) {
  const char answer = UpperCase(static_cast<uint8_t>(key & 0xFF));
  if (answer == '\0' || allowedKeys == nullptr) return 0;
  return std::strchr(allowedKeys, answer) != nullptr ? answer : 0;
}

// Waits for an allowed key. Declines when the console goes away or a break is requested
// meanwhile, so that nothing is destroyed without an answer.
char WaitForAnswer(ConsoleStream& console, const char* allowedKeys) {
  for (;;) {
    if (BreakRequested != 0 || console.HasKeyInput() == 0) return DECLINED;
    if (console.KeyWaiting() == 0) {
      host::SleepMilliseconds(KEY_POLL_MS);
      continue;
    }
    const char answer = AllowedAnswer(console.WaitKey(), allowedKeys);
    if (answer != 0) return answer;
  }
}

}  // namespace

char AskUser(const char* prompt, const char* allowedKeys) {
  ConsoleStream* console = Output;
  if (console == nullptr) return DECLINED;
  host::KeyInputSession keyMode;  // keys pressed from here on are not echoed
  const bool canAsk = console->HasKeyInput() != 0;
  if (canAsk) {
    while (console->KeyWaiting() != 0) console->WaitKey();  // type-ahead answers nothing
  }
  if (!Silent()) console->Printf(prompt, PrintArgs());
  // Without a console nobody can answer: the query is declined instead of waiting forever.
  const char answer = canAsk ? WaitForAnswer(*console, allowedKeys) : DECLINED;
  if (!Silent()) console->Print("%c\n\n", answer);
  return answer;
}

void ShowProgress(uint16_t percentMode, uint32_t value, uint32_t value2, const char* format) {
  if (Silent() || Output == nullptr) return;
  if (percentMode != 0) {
    Output->Print("%3d%%\b\b\b\b", static_cast<uint16_t>(value));
  } else {
    Output->Print(format, value, value2);
  }
}

void ClearProgressLine() {
  if (Silent() || Output == nullptr) return;
  Output->Print("\r%70s\r", "");
}

void EndProgressLine() {
  if (Silent() || Output == nullptr) return;
  Output->Print("\n");
}

void EnableBreakHandler() {
  host::EnableBreakFlag(&BreakRequested);
}

void DisableBreakHandler() {
  host::DisableBreakFlag();
}

uint16_t IsBreakRequested() {
  return BreakRequested;
}

uint16_t SetCursorShape(uint16_t mode) {
  // The cursor changes only around something shown; a silent run shows nothing.
  if (Silent()) return 0;
  switch (mode) {
    case 0: return host::SetCursor(25, false) ? 1 : 0;
    case 1: return host::SetCursor(100, true) ? 1 : 0;
    case 2: return host::SetCursor(25, true) ? 1 : 0;
    default: return 0;
  }
}

void WaitTicks(uint32_t ticks) {
  // One tick at a time keeps the product within 32 bits for any count.
  for (uint32_t i = 0; i < ticks; ++i) host::Wait(TICK_MS);
}
