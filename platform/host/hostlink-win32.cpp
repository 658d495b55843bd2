// Links on Windows: symbolic links and junctions are both reparse points.
#include <windows.h>

#include "host/hostlink.h"

namespace host {

bool IsHostLink(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace host
