/*
 * Takes the data directory from LOCALAPPDATA; unset or empty gives "".
 */
#include <cstdlib>

#include "userdatadir.h"

namespace cardbay {

std::string UserDataDirectory() {
  const char* data = std::getenv("LOCALAPPDATA");
  return data && data[0] ? data : "";
}

}  // namespace cardbay
