// A mutex shared by name between processes of one machine.
#pragma once

#include <cstdint>

namespace host {

// Creates or opens the mutex, waits for it without a time limit, and releases it when
// destroyed. The process opens a mutex once, at its first lock, and keeps it open for the
// next ones: a lock after the first is only the wait and its release. When the mutex cannot
// be made the lock is simply not taken. A lock taken again by the process that already
// holds it succeeds at once (it nests).
class NamedMutexLock {
 public:
  explicit NamedMutexLock(const char* name);
  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

  bool Held() const { return held_; }

 private:
  intptr_t handle_ = -1;
  bool held_ = false;
};

}  // namespace host
