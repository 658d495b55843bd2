#include "posthalt/processimage-win32.h"

#include <psapi.h>

#include <cstring>

#include "posthalt/pathbuffer-win32.h"

namespace posthalt {

bool GetProcessImagePath(DWORD processId, std::string& imagePath, ScopedHandle& process) {
  imagePath.clear();
  ScopedHandle opened(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
  if (!opened) return false;
  char buffer[kPathBufferSize];
  // A path cut at the buffer's end is a prefix of the real one: whatever it contains, the
  // real path contains too, so a cut path never makes a false match.
  const DWORD length = GetModuleFileNameExA(opened.Get(), nullptr, buffer, kPathBufferSize);
  if (length == 0) return false;
  imagePath.assign(buffer, strnlen(buffer, length < kPathBufferSize ? length : kPathBufferSize));
  process = std::move(opened);
  return true;
}

}  // namespace posthalt
