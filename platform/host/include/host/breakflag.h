// Console control events (Ctrl+C, Ctrl+Break, closing the console, hang-up, termination).
#pragma once

#include <cstdint>

namespace host {

// While enabled, every console control event stores 1 into *flag and the process goes
// on. Disabling restores what was in effect before.
bool EnableBreakFlag(volatile uint16_t* flag);
void DisableBreakFlag();

}  // namespace host
