#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "userdatadir.h"

namespace cardbay {

std::string UserDataDirectory() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const struct passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/share";
}

}  // namespace cardbay
