/*
 * Transfers a whole range at an explicit offset, repeating pread or pwrite after short transfers,
 * without using or moving the descriptor's file position.
 */
#include "host/positionedio.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool ReadAllAt(int fd, void* data, size_t length, uint64_t offset) {
  auto* into = static_cast<uint8_t*>(data);
  while (length > 0) {
    ssize_t done = pread(fd, into, length, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // 0: the file ends before the range does
    // If 300 of 512 bytes arrive, the next pass asks for 212 at offset + 300.
    into += done;
    length -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

bool WriteAllAt(int fd, const void* data, size_t length, uint64_t offset) {
  auto* from = static_cast<const uint8_t*>(data);
  while (length > 0) {
    ssize_t done = pwrite(fd, from, length, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    // Zero bytes written also fails, as retrying might never end; earlier passes' bytes stay
    // written.
    if (done <= 0) return false;
    from += done;
    length -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

}  // namespace host
