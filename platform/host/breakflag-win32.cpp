// Console control events on Windows: Ctrl+C, Ctrl+Break, closing the console, logoff and
// shutdown all reach the handler registered with SetConsoleCtrlHandler.
#include <windows.h>

#include "host/breakflag.h"

namespace host {
namespace {

// Read by the system's control thread, written by the main thread before registering.
volatile uint16_t* volatile breakTarget = nullptr;
bool enabled = false;

BOOL WINAPI OnControlEvent(DWORD) {
  volatile uint16_t* target = breakTarget;
  if (target != nullptr) *target = 1;
  return TRUE;  // handled: the process goes on and polls the flag
}

}  // namespace

bool EnableBreakFlag(volatile uint16_t* flag) {
  breakTarget = flag;
  if (enabled) return true;  // registered once, so one Disable removes it
  enabled = ::SetConsoleCtrlHandler(OnControlEvent, TRUE) != 0;
  return enabled;
}

void DisableBreakFlag() {
  if (!enabled) return;
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
  enabled = false;
}

}  // namespace host
