#pragma once

#include <windows.h>

#include <string>

#include "posthalt/scopedhandle-win32.h"

namespace posthalt {

// Opens the process and reads the full path of its main module. On success `process` holds
// the open handle: whatever is done to the process later goes through it, so it reaches
// the process that was examined even if the process id has been reused meanwhile.
bool GetProcessImagePath(DWORD processId, std::string& imagePath, ScopedHandle& process);

}  // namespace posthalt
