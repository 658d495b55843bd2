// Target directories on POSIX: a descriptor of the directory, and every entry reached with
// the *at calls relative to it, with O_NOFOLLOW at the last component (a name is always one
// component). A file is opened without waiting (a FIFO would wait for a reader) and kept
// only when the open descriptor shows a plain file: what stands at the name is judged by
// what was opened, not by a look taken before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/targetdirectory.h"

namespace host {
namespace {

// A directory is held to reach what is inside it, not to read it: one that may be passed
// through but not listed is held all the same.
#ifdef O_PATH
constexpr int DIRECTORY_ACCESS = O_PATH;
#else
constexpr int DIRECTORY_ACCESS = O_RDONLY;
#endif
constexpr int HOLD_FLAGS = DIRECTORY_ACCESS | O_DIRECTORY | O_CLOEXEC;

int Descriptor(intptr_t held) {
  return static_cast<int>(held);
}

// A plain file its owner may write: a read-only file stays unwritten for every user (the
// owner's write permission is what the read-only attribute means here, and the superuser
// would pass over it).
bool WritablePlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

// Blocks are large and every written block is flushed at once: a stream buffer would only
// add a copy of each block (and split its write in two).
uint16_t Stream(int fd, std::FILE** file) {
  std::FILE* stream = ::fdopen(fd, "w+b");
  if (stream == nullptr) {
    ::close(fd);
    return NO_DATA_FILE;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *file = stream;
  return static_cast<uint16_t>(fd);
}

}  // namespace

void TargetDirectory::Release() {
  if (held_ != NOT_HELD) ::close(Descriptor(held_));
  held_ = NOT_HELD;
}

TargetDirectory::Reach TargetDirectory::Top(const std::string& path, TargetDirectory* directory) {
  *directory = TargetDirectory();
  directory->path_ = path;
  if (path.empty()) return FOUND;
  const int fd = ::open(path.c_str(), HOLD_FLAGS);
  if (fd >= 0) {
    directory->held_ = fd;
    return FOUND;
  }
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return FOUND;
  if (::mkdir(path.c_str(), 0777) != 0) return NOT_MADE;
  const int made = ::open(path.c_str(), HOLD_FLAGS);
  if (made >= 0) directory->held_ = made;
  return MADE;
}

TargetDirectory::Reach TargetDirectory::Enter(const std::string& name,
                                              TargetDirectory* directory) const {
  *directory = TargetDirectory();
  directory->path_ = path_ + "/" + name;
  // With nothing held, every call below fails on the descriptor: nothing is found or made.
  const int parent = Descriptor(held_);
  const int fd = ::openat(parent, name.c_str(), HOLD_FLAGS | O_NOFOLLOW);
  if (fd >= 0) {
    directory->held_ = fd;
    return FOUND;
  }
  struct stat info;
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    return S_ISLNK(info.st_mode) ? LINK : FOUND;
  if (::mkdirat(parent, name.c_str(), 0777) != 0) return NOT_MADE;
  // Should a link take the new directory's place at once, nothing is held.
  const int made = ::openat(parent, name.c_str(), HOLD_FLAGS | O_NOFOLLOW);
  if (made >= 0) directory->held_ = made;
  return MADE;
}

uint16_t TargetDirectory::Holds(const std::string& name) const {
  struct stat info;
  return ::fstatat(Descriptor(held_), name.c_str(), &info, 0) == 0 ? 1 : 0;
}

uint16_t TargetDirectory::CreateNewFile(const std::string& name, std::FILE** file) const {
  *file = nullptr;
  // An exclusive create fails on any entry at the name, so it follows no link.
  const int fd = ::openat(Descriptor(held_), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return NO_DATA_FILE;
  return Stream(fd, file);
}

uint16_t TargetDirectory::OpenFileForWriting(const std::string& name, std::FILE** file) const {
  *file = nullptr;
  // A name that holds nothing yet (the usual case of a copy) is made at once.
  const uint16_t made = CreateNewFile(name, file);
  if (made != NO_DATA_FILE) return made;
  const int parent = Descriptor(held_);
  // What is plainly not a writable file is not opened at all: opening a device may do
  // something by itself.
  struct stat seen;
  if (::fstatat(parent, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 && !WritablePlainFile(seen))
    return NO_DATA_FILE;
  // It may have been swapped since: the open neither waits nor follows a link, nor
  // truncates before the descriptor has shown a writable plain file.
  const int fd =
      ::openat(parent, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return NO_DATA_FILE;
  struct stat info;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !WritablePlainFile(info) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return NO_DATA_FILE;
  }
  return Stream(fd, file);
}

void TargetDirectory::DiscardCreatedFile(std::FILE* file, const std::string& name) const {
  if (file == nullptr) return;
  CloseDataFile(file);
  ::unlinkat(Descriptor(held_), name.c_str(), 0);
}

void TargetDirectory::CloseFileWithDetails(std::FILE* file, const std::string& name,
                                           const DataFileDetails& details) const {
  // The POSIX close sets both on the open descriptor: the name is not used.
  CloseDataFileWithDetails(file, (path_ + "/" + name).c_str(), details);
}

}  // namespace host
