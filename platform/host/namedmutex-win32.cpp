// The named mutex on Windows: a kernel mutex object, shared by name within the session.
// The system hands it on (abandoned) when its holder dies.
#include <windows.h>

#include <map>
#include <string>

#include "host/namedmutex.h"

namespace host {
namespace {

HANDLE AsHandle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Mutexes this process has opened, by name: every print takes one, so it is made once and
// stays open until the process ends.
HANDLE OpenedMutex(const char* name) {
  static std::map<std::string, HANDLE> opened;
  const auto entry = opened.find(name);
  if (entry != opened.end()) return entry->second;
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
  if (mutex != nullptr) opened.emplace(name, mutex);
  return mutex;
}

}  // namespace

NamedMutexLock::NamedMutexLock(const char* name) {
  if (name == nullptr || name[0] == '\0') return;  // an unnamed mutex would guard nothing
  HANDLE mutex = OpenedMutex(name);
  if (mutex == nullptr) return;
  // An abandoned mutex is owned by the waiter all the same; a mutex is recursive for the
  // thread that holds it, so a nested lock succeeds at once.
  const DWORD result = ::WaitForSingleObject(mutex, INFINITE);
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return;
  handle_ = reinterpret_cast<intptr_t>(mutex);
  held_ = true;
}

NamedMutexLock::~NamedMutexLock() {
  if (!held_) return;
  ::ReleaseMutex(AsHandle(handle_));
}

}  // namespace host
