#include <windows.h>

#include "host/sleep.h"

namespace host {

void SleepMilliseconds(uint32_t ms) {
  // Sleep takes INFINITE (0xFFFFFFFF) as "forever": the longest wait is made of two parts.
  if (ms == INFINITE) {
    ::Sleep(INFINITE - 1);
    ms = 1;
  }
  ::Sleep(ms);
}

}  // namespace host
