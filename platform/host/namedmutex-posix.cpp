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
  unsigned holders;  // 0: open but not locked
  pid_t owner;       // a child made by fork inherits the table, not the lock
  dev_t device;      // the file the descriptor is open on
  ino_t inode;
};

// Lock files this process has opened, by path, held or not: flock on a second descriptor
// of the same file would wait for the first one forever, so a nested lock shares the
// first one's descriptor.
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
int OpenLockFile(const std::string& path, struct stat* info) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the path still names the file an unlocked entry has open: one removed or
// replaced meanwhile (by a link, say) is opened again, as at the first lock.
bool StillNamed(const std::string& path, const HeldLock& lock) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == lock.device &&
         info.st_ino == lock.inode;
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
  if (entry != held.end() && entry->second.owner != ::getpid()) {
    // Inherited through fork: the descriptor is shared with the parent, whose lock an
    // unlock here would release; the entry is just forgotten.
    held.erase(entry);
    entry = held.end();
  }
  if (entry != held.end() && entry->second.holders == 0 && !StillNamed(path, entry->second)) {
    ::close(entry->second.fd);
    held.erase(entry);
    entry = held.end();
  }
  if (entry == held.end()) {
    struct stat info {};
    const int fd = OpenLockFile(path, &info);
    if (fd < 0) return;
    entry = held.emplace(path, HeldLock{fd, 0, ::getpid(), info.st_dev, info.st_ino}).first;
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
  // The lock file stays open for the next lock: every print takes this mutex.
  ::flock(entry->second.fd, LOCK_UN);
}

}  // namespace host
