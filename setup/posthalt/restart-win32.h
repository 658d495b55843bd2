#pragma once

namespace posthalt {

// Enables the shutdown privilege if it can and asks Windows to restart.
void RequestRestart();

}  // namespace posthalt
