// The named mutex on Windows: a kernel mutex object, shared by name within the logon
// session (the default namespace of a mutex is the session's own). The system hands it on
// (abandoned) when its holder dies.
#include <windows.h>

#include <cstring>

#include "host/namedmutex.h"

namespace host {
namespace {

constexpr int TABLE_CAPACITY = 8;

struct OpenedMutex {
  char name[MAX_PATH];
  HANDLE handle;
  unsigned holders;  // how often this thread owns it (a mutex counts its owner's waits)
};

// Mutexes this process has opened, by name: every print takes one, so it is made once and
// stays open until the process ends.
OpenedMutex table[TABLE_CAPACITY];
int tableCount = 0;

OpenedMutex* Opened(const char* name) {
  for (int i = 0; i < tableCount; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return &table[i];
  }
  if (tableCount >= TABLE_CAPACITY || std::strlen(name) >= MAX_PATH) return nullptr;
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return nullptr;
  OpenedMutex& fresh = table[tableCount++];
  std::strcpy(fresh.name, name);
  fresh.handle = mutex;
  fresh.holders = 0;
  return &fresh;
}

bool Wait(HANDLE mutex) {
  // An abandoned mutex is owned by the waiter all the same.
  const DWORD result = ::WaitForSingleObject(mutex, INFINITE);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

}  // namespace

NamedMutexLock::NamedMutexLock(const char* name) {
  if (name == nullptr || name[0] == '\0') return;  // an unnamed mutex would guard nothing
  OpenedMutex* mutex = Opened(name);
  if (mutex == nullptr) return;
  // A mutex is recursive for the thread that holds it, so a nested lock succeeds at once.
  if (!Wait(mutex->handle)) return;
  ++mutex->holders;
  handle_ = reinterpret_cast<intptr_t>(mutex);
  held_ = true;
}

NamedMutexLock::~NamedMutexLock() {
  if (!held_) return;
  auto* mutex = reinterpret_cast<OpenedMutex*>(handle_);
  --mutex->holders;
  ::ReleaseMutex(mutex->handle);
}

NamedMutexesReleased::NamedMutexesReleased() {
  for (int i = 0; i < tableCount; ++i) {
    if (table[i].holders == 0) continue;
    for (unsigned n = 0; n < table[i].holders; ++n) ::ReleaseMutex(table[i].handle);
    released_ |= 1u << i;
  }
}

NamedMutexesReleased::~NamedMutexesReleased() {
  for (int i = 0; i < tableCount; ++i) {
    if ((released_ & (1u << i)) == 0) continue;
    for (unsigned n = 0; n < table[i].holders; ++n) Wait(table[i].handle);
  }
}

}  // namespace host
