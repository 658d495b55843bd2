// The named mutex on POSIX: an exclusive flock on a lock file of that name in the temporary
// directory. The kernel releases it when the holder dies.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/namedmutex.h"

namespace host {
namespace {

struct HeldLock {
  int fd;
  unsigned holders;
  pid_t owner;  // a child made by fork inherits the table, not the lock
};

// Locks this process holds, by name: flock on a second descriptor of the same file would
// wait for the first one forever, so a nested lock shares the first one's descriptor.
typedef std::map<std::string, HeldLock> HeldLocks;

HeldLocks& HeldByProcess() {
  static HeldLocks held;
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
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                        0600);
  if (fd < 0) return -1;
  struct stat info{};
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
  HeldLocks& held = HeldByProcess();
  auto entry = held.find(name);
  if (entry != held.end() && entry->second.owner != ::getpid()) {
    // Inherited through fork: the descriptor is shared with the parent, whose lock an
    // unlock here would release; the entry is just forgotten.
    held.erase(entry);
    entry = held.end();
  }
  if (entry == held.end()) {
    const int fd = OpenLockFile(LockFilePath(name));
    if (fd < 0) return;
    if (!LockExclusive(fd)) {
      ::close(fd);
      return;
    }
    entry = held.emplace(name, HeldLock{fd, 0, ::getpid()}).first;
  }
  ++entry->second.holders;
  handle_ = reinterpret_cast<intptr_t>(&*entry);  // map nodes do not move
  held_ = true;
}

NamedMutexLock::~NamedMutexLock() {
  if (!held_) return;
  auto* entry = reinterpret_cast<HeldLocks::value_type*>(handle_);
  if (--entry->second.holders > 0) return;
  const int fd = entry->second.fd;
  HeldLocks& held = HeldByProcess();
  held.erase(held.find(entry->first));
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace host
