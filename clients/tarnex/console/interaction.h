// Interaction aids of the long and destructive commands: the Yes/No query, progress shown
// in place, the break flag, the cursor and waits in 55 ms ticks.
#pragma once

#include <cstdint>

// Set to 1 by the console control handler while it is registered; never cleared.
extern volatile uint16_t BreakRequested;

// Discards type-ahead, prints the prompt (unless silent), waits for one of the allowed
// keys (upper-cased) and echoes it with two line feeds. Without a console to read from
// (or when the console goes away, or a break is requested, while waiting) the answer is
// 'N' at once, printed and echoed the same way.
char AskUser(const char* prompt, const char* allowedKeys);

// percentMode != 0: "%3d%%\b\b\b\b" with value; else format with value and value2.
void ShowProgress(uint16_t percentMode, uint32_t value, uint32_t value2, const char* format);
void ClearProgressLine();  // "\r", 70 blanks, "\r"
void EndProgressLine();    // "\n"

void EnableBreakHandler();
void DisableBreakHandler();
uint16_t IsBreakRequested();

// Mode 0: 25 % hidden, 1: 100 % visible, 2: 25 % visible. Returns 1 when accepted;
// silent, it changes nothing and returns 0.
uint16_t SetCursorShape(uint16_t mode);

// Suspends the run for n ticks of 55 ms.
void WaitTicks(uint32_t ticks);
