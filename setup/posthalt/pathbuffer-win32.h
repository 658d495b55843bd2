#pragma once

#include <windows.h>

namespace posthalt {

// Size of every path buffer: the program path, the temporary directory and the image path
// of an examined process.
constexpr DWORD kPathBufferSize = MAX_PATH;

}  // namespace posthalt
