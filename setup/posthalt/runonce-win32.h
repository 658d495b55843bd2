#pragma once

#include <string>

namespace posthalt {

// Stores one REG_SZ value under the current user's RunOnce key. The key is opened, never
// created: where it does not exist nothing is registered.
void RegisterRunOnce(const char* valueName, const std::string& data);

}  // namespace posthalt
