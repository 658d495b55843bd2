// Timed waits that the user sees: countdowns and the pauses after a failed step.
#pragma once

#include <cstdint>

namespace host {

// The environment setting that puts the program on the test clock. Only test harnesses set
// it ("TARNEX_TEST_CLOCK=virtual"): every Wait then passes at once and only moves the
// clock's count on, so a test sees the same waits without sitting through them.
constexpr const char* TEST_CLOCK_SETTING = "TARNEX_TEST_CLOCK";

// Waits ms milliseconds (at once under the test clock).
void Wait(uint32_t ms);

// Milliseconds spent in Wait since the program started, on either clock.
uint64_t WaitedMilliseconds();

}  // namespace host
