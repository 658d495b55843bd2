#pragma once

#include <cstdint>
#include <functional>

namespace posthalt {

// A window handle as a plain number; 0 stands for no window.
using WindowId = uintptr_t;

// Walks the windows that `nextWindow` returns, each lookup continuing after the window
// examined last (0 starts from the first), and returns the first one `isTarget` accepts, or
// 0. A window met a second time ends the walk: the window list can change under us, and a
// reordered list must not keep the search going forever.
WindowId FindTargetWindow(const std::function<WindowId(WindowId after)>& nextWindow,
                          const std::function<bool(WindowId window)>& isTarget);

// Gives the target window up to `waitCount` pauses to go away, looking before each pause.
// Returns true when the window still counts as there: it was there before the last pause
// (it is not looked at again after it), or no wait was granted at all.
bool WaitForWindowToGo(int32_t waitCount, const std::function<bool()>& windowExists,
                       const std::function<void()>& pause);

}  // namespace posthalt
