#include "host/clock.h"

#include <cstdlib>
#include <cstring>

#include "host/sleep.h"

namespace host {

namespace {

uint64_t waited = 0;

// Read at every wait, so that a test can switch clocks within one process.
bool OnTestClock() {
  const char* setting = std::getenv(TEST_CLOCK_SETTING);
  return setting != nullptr && std::strcmp(setting, "virtual") == 0;
}

}  // namespace

void Wait(uint32_t ms) {
  if (!OnTestClock()) SleepMilliseconds(ms);
  waited += ms;
}

uint64_t WaitedMilliseconds() {
  return waited;
}

}  // namespace host
