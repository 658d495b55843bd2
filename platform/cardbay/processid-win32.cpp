/*
 * Returns the calling process's id from GetCurrentProcessId as a 32-bit number.
 */
#include <windows.h>

#include "processid.h"

namespace cardbay {

uint32_t ProcessId() {
  return static_cast<uint32_t>(GetCurrentProcessId());
}

}  // namespace cardbay
