#pragma once

#include "posthalt/options.h"

namespace posthalt {

// Looks for the installer's window (title and image path), gives it the granted wait to
// go away, ends the installer's process if it is still there, and asks for a restart.
void CloseWindowAndRestart(const PosthaltOptions& options);

}  // namespace posthalt
