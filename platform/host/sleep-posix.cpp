#include <cerrno>
#include <ctime>

#include "host/sleep.h"

namespace host {

void SleepMilliseconds(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal (the break handler) must not cut the wait short.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace host
