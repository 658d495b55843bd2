// A mutex shared by name between the processes of one user (on POSIX) or of one logon
// session (on Windows).
#pragma once

#include <cstdint>

namespace host {

// Creates or opens the mutex, waits for it without a time limit, and releases it when
// destroyed. The process opens a mutex once, at its first lock, and keeps it open for the
// next ones: a lock after the first is only the wait and its release. When the mutex cannot
// be made, or what stands under its name is not the user's own, the lock is simply not
// taken. A lock taken again by the process that already holds it succeeds at once (it
// nests).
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

// Gives up every named mutex the process holds for its lifetime and takes each back when
// it ends: a process that must wait for something slow (output that does not drain) keeps
// no other process waiting meanwhile. Each NamedMutexLock still releases its mutex when it
// is destroyed.
class NamedMutexesReleased {
 public:
  NamedMutexesReleased();
  ~NamedMutexesReleased();
  NamedMutexesReleased(const NamedMutexesReleased&) = delete;
  NamedMutexesReleased& operator=(const NamedMutexesReleased&) = delete;

 private:
  uint32_t released_ = 0;  // one bit per mutex the process has opened
};

}  // namespace host
