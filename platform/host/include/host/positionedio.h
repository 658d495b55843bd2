// A whole range of an open file read or written at an offset, through the short counts and
// interruptions the system may give. POSIX descriptors only: for the POSIX halves of
// services and for programs that run on POSIX systems alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// False when the file ends before the range does, or on an error (errno tells which).
bool ReadAllAt(int fd, void* data, size_t length, uint64_t offset);
// False on an error (errno tells which). Async-signal-safe.
bool WriteAllAt(int fd, const void* data, size_t length, uint64_t offset);

}  // namespace host
