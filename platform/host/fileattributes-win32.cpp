// File attributes on Windows: the carried MS-DOS bits have the same values there.
#include <windows.h>

#include "host/fileattributes.h"

namespace host {

uint16_t GetHostFileAttributes(const char* path, uint8_t* attributes) {
  *attributes = 0;
  const DWORD held = ::GetFileAttributesA(path);
  if (held == INVALID_FILE_ATTRIBUTES) return 0;
  *attributes = static_cast<uint8_t>(held & CARRIED_ATTRIBUTES);
  return 1;
}

uint16_t SetHostFileAttributes(const char* path, uint8_t attributes) {
  // FILE_ATTRIBUTE_NORMAL goes with every request. It is documented as valid alone only;
  // beside other bits the system ignores it, and alone it clears the carried bits.
  const DWORD wanted = FILE_ATTRIBUTE_NORMAL | (attributes & CARRIED_ATTRIBUTES);
  return ::SetFileAttributesA(path, wanted) ? 1 : 0;
}

}  // namespace host
