// The named mutex on POSIX: an exclusive flock on a lock file of that name in a directory
// of the user's own (mode 0700) in the runtime directory, else the temporary directory. The
// kernel releases it when the holder dies. No other user can make, hold or replace the
// file, so no other user's run can keep this one waiting; where the directory or the file
// is not the user's own, the lock is not taken and the run goes on without it.
//
// Taking and releasing a mutex that the process has opened before allocates nothing and
// calls only async-signal-safe functions, so a handler of a terminating signal may do it.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/namedmutex.h"

namespace host {
namespace {

// Counts the forks this process descends through; a child made by fork inherits the
// table of lock files, not the locks. Counted by a fork handler, so that no lock has to
// ask for the process id.
volatile std::sig_atomic_t forkGeneration = 0;

void CountFork() {
  forkGeneration = forkGeneration + 1;
}

constexpr int TABLE_CAPACITY = 8;

struct HeldLock {
  char path[PATH_MAX];  // of the lock file
  int fd;
  volatile unsigned holders;          // locks of the process that hold it
  volatile std::sig_atomic_t locked;  // the flock is taken (not while given up)
  std::sig_atomic_t generation;       // forkGeneration when the file was opened
};

// Lock files this process has opened, by path, held or not: flock on a second descriptor
// of the same file would wait for the first one forever, so a nested lock shares the
// first one's descriptor. Every print takes this mutex, so the file is opened and its
// identity checked once, at the first lock; later locks are a flock and its unlock. A
// fixed table: an entry is filled before it is counted, so a signal handler sees whole
// entries only.
HeldLock table[TABLE_CAPACITY];
volatile std::sig_atomic_t tableCount = 0;

void CountForksOnce() {
  static const bool counted = ::pthread_atfork(nullptr, nullptr, CountFork) == 0;
  (void)counted;
}

bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

HeldLock* Find(const char* path) {
  for (int i = 0; i < tableCount; ++i) {
    if (std::strcmp(table[i].path, path) == 0) return &table[i];
  }
  return nullptr;
}

// The runtime directory is the user's own by definition and is not shared; the temporary
// directory is, so the directory made there carries the user id in its name. Gives the
// directory's path and the lock file's, which starts with it; false when too long.
bool LockPaths(const char* name, char* directory, char* path, size_t size) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* base = nullptr;
  if (runtime != nullptr && runtime[0] == '/') {
    base = runtime;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    base = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
  }
  // Put together by hand: snprintf is not among the functions a signal handler may call.
  char digits[24];
  size_t count = 0;
  for (unsigned long uid = ::geteuid(); count == 0 || uid != 0; uid /= 10)
    digits[count++] = static_cast<char>('0' + uid % 10);
  const char prefix[] = "/tarnex-";
  const size_t baseLength = std::strlen(base);
  const size_t nameLength = std::strlen(name);
  if (baseLength + sizeof(prefix) + count + 1 + nameLength >= size) return false;
  std::memcpy(path, base, baseLength);
  std::memcpy(path + baseLength, prefix, sizeof(prefix) - 1);
  char* end = path + baseLength + sizeof(prefix) - 1;
  while (count > 0) *end++ = digits[--count];
  std::memcpy(directory, path, static_cast<size_t>(end - path));
  directory[end - path] = '\0';
  *end++ = '/';
  std::memcpy(end, name, nameLength + 1);
  return true;
}

// The directory of the lock files, made if missing; refused unless it is a directory
// (not a link) owned by the user and closed to everyone else.
int OpenLockDirectory(const char* path) {
  if (::mkdir(path, 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The lock file itself: never through a link, never anything but a regular file of the
// user's own (a FIFO planted under the name must not block the open).
int OpenLockFile(const char* directory, const char* name) {
  const int dir = OpenLockDirectory(directory);
  if (dir < 0) return -1;
  const int fd = ::openat(dir, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  ::close(dir);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool LockExclusive(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

HeldLock* OpenedEntry(const char* name) {
  char directory[PATH_MAX];
  char path[PATH_MAX];
  if (!LockPaths(name, directory, path, sizeof(path))) return nullptr;
  HeldLock* entry = Find(path);
  if (entry != nullptr && entry->generation != forkGeneration) {
    // Inherited through fork: the descriptor is shared with the parent, whose lock an
    // unlock here would release; the entry is opened afresh.
    const int fd = OpenLockFile(directory, name);
    if (fd < 0) return nullptr;
    entry->holders = 0;
    entry->locked = 0;
    entry->fd = fd;
    entry->generation = forkGeneration;
    return entry;
  }
  if (entry != nullptr) return entry;
  const int fd = OpenLockFile(directory, name);
  if (fd < 0) return nullptr;
  if (tableCount < TABLE_CAPACITY) {
    HeldLock& fresh = table[tableCount];
    std::memcpy(fresh.path, path, sizeof(path));
    fresh.fd = fd;
    fresh.holders = 0;
    fresh.locked = 0;
    fresh.generation = forkGeneration;
    tableCount = tableCount + 1;
    return &fresh;
  }
  // Full (the directory moved more often than a run does): an entry not held makes room.
  for (int i = 0; i < tableCount; ++i) {
    HeldLock& old = table[i];
    if (old.holders != 0 || old.locked != 0) continue;
    ::close(old.fd);  // an inherited one too: the parent keeps its own descriptor
    std::memcpy(old.path, path, sizeof(path));
    old.fd = fd;
    old.generation = forkGeneration;
    return &old;
  }
  ::close(fd);
  return nullptr;
}

}  // namespace

NamedMutexLock::NamedMutexLock(const char* name) {
  if (!IsPlainName(name)) return;
  CountForksOnce();
  HeldLock* entry = OpenedEntry(name);
  if (entry == nullptr) return;
  // Taken again also when a nested lock finds it given up meanwhile (a signal handler
  // that interrupted the wait of NamedMutexesReleased).
  if (entry->locked == 0) {
    if (!LockExclusive(entry->fd)) return;
    entry->locked = 1;
  }
  entry->holders = entry->holders + 1;
  handle_ = reinterpret_cast<intptr_t>(entry);
  held_ = true;
}

NamedMutexLock::~NamedMutexLock() {
  if (!held_) return;
  auto* entry = reinterpret_cast<HeldLock*>(handle_);
  entry->holders = entry->holders - 1;
  if (entry->holders > 0) return;
  // The lock file stays open for the next lock.
  entry->locked = 0;
  ::flock(entry->fd, LOCK_UN);
}

NamedMutexesReleased::NamedMutexesReleased() {
  for (int i = 0; i < tableCount; ++i) {
    HeldLock& entry = table[i];
    if (entry.locked != 0 && entry.generation == forkGeneration) {
      entry.locked = 0;
      ::flock(entry.fd, LOCK_UN);
      released_ |= 1u << i;
    }
  }
}

NamedMutexesReleased::~NamedMutexesReleased() {
  for (int i = 0; i < tableCount; ++i) {
    HeldLock& entry = table[i];
    if ((released_ & (1u << i)) == 0 || entry.locked != 0 || entry.holders == 0) continue;
    if (LockExclusive(entry.fd)) entry.locked = 1;
  }
}

}  // namespace host
