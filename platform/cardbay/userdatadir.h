// Where the user's data lives; the default bay keeps its card image and state there.
#pragma once

#include <string>

namespace cardbay {

// The user's data directory ($XDG_DATA_HOME, else ~/.local/share; %LOCALAPPDATA% on
// Windows), or "" when there is none.
std::string UserDataDirectory();

}  // namespace cardbay
