// The named mutex on POSIX: an exclusive flock on a lock file of that name in the temporary
// directory. The kernel releases it when the holder dies.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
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

struct HeldLock {
  int fd;
  unsigned holders;              // 0: open but not locked
  std::sig_atomic_t generation;  // forkGeneration when the file was opened
};

// Lock files this process has opened, by path, held or not: flock on a second descriptor
// of the same file would wait for the first one forever, so a nested lock shares the
// first one's descriptor. Every print takes this mutex, so the file is opened and its
// identity checked once, at the first lock; later locks are a flock and its unlock.
typedef std::map<std::string, HeldLock> HeldLocks;

HeldLocks& HeldByProcess() {
  static HeldLocks held;
  static const bool forksCounted = ::pthread_atfork(nullptr, nullptr, CountFork) == 0;
  (void)forksCounted;
  return held;
}

bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string LockFilePath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && dir[0] != '\0') ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path + name;
}

// The lock file itself: never through a link, never anything but a regular file (a FIFO
// planted under the name must not block the open).
int OpenLockFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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

}  // namespace

NamedMutexLock::NamedMutexLock(const char* name) {
  if (!IsPlainName(name)) return;
  const std::string path = LockFilePath(name);
  HeldLocks& held = HeldByProcess();
  auto entry = held.find(path);
  if (entry != held.end() && entry->second.generation != forkGeneration) {
    // Inherited through fork: the descriptor is shared with the parent, whose lock an
    // unlock here would release; the entry is just forgotten.
    held.erase(entry);
    entry = held.end();
  }
  if (entry == held.end()) {
    const int fd = OpenLockFile(path);
    if (fd < 0) return;
    entry = held.emplace(path, HeldLock{fd, 0, forkGeneration}).first;
  }
  if (entry->second.holders == 0 && !LockExclusive(entry->second.fd)) return;
  ++entry->second.holders;
  handle_ = reinterpret_cast<intptr_t>(&*entry);  // map nodes do not move
  held_ = true;
}

NamedMutexLock::~NamedMutexLock() {
  if (!held_) return;
  auto* entry = reinterpret_cast<HeldLocks::value_type*>(handle_);
  if (--entry->second.holders > 0) return;
  // The lock file stays open for the next lock.
  ::flock(entry->second.fd, LOCK_UN);
}

}  // namespace host
