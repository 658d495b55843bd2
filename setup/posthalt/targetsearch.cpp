/*
 * Runs the window search and the wait as plain loops, with lookups, tests and pauses supplied by
 * the caller.
 */
#include "posthalt/targetsearch.h"

#include <unordered_set>

namespace posthalt {

WindowId FindTargetWindow(const std::function<WindowId(WindowId after)>& nextWindow,
                          const std::function<bool(WindowId window)>& isTarget) {
  std::unordered_set<WindowId> examined;
  for (WindowId window = nextWindow(0); window != 0; window = nextWindow(window)) {
    // For windows 5, 8, 5 the third insert fails, so the walk ends with 0.
    if (!examined.insert(window).second) break;
    if (isTarget(window)) return window;
  }
  return 0;
}

bool WaitForWindowToGo(int32_t waitCount, const std::function<bool()>& windowExists,
                       const std::function<void()>& pause) {
  // A negative count skips the loop just as 0 does.
  for (int32_t step = 0; step < waitCount; ++step) {
    if (!windowExists()) return false;
    pause();
  }
  return true;
}

}  // namespace posthalt
