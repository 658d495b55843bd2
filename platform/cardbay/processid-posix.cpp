/*
 * Returns the calling process's id from getpid as an unsigned 32-bit number.
 */
#include <unistd.h>

#include "processid.h"

namespace cardbay {

uint32_t ProcessId() {
  return static_cast<uint32_t>(getpid());
}

}  // namespace cardbay
