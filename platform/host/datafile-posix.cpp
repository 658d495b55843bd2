// Data files on POSIX: existence and length from stat, directories refused at the open
// (reading one would only fail later, at its first block), read-only files refused for
// writing, a symbolic link at the name refused where the caller asks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/datafile.h"

namespace host {
namespace {

// Opening a FIFO for reading would wait for a writer, for ever when there is none: the
// open does not wait, and what follows reads as usual (a FIFO has no length to copy by).
std::FILE* OpenForReading(const char* name, int linkFlags) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | linkFlags);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* stream =
      flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "rb");
  if (stream == nullptr) ::close(fd);
  return stream;
}

// Created or truncated, as "w+b" does.
std::FILE* OpenForWriting(const char* name, int linkFlags) {
  const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | linkFlags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "w+b");
  if (stream == nullptr) ::close(fd);
  return stream;
}

// linkFlags: O_NOFOLLOW, or 0 to follow a link at the name.
uint16_t Open(const char* name, uint16_t forWriting, int linkFlags, std::FILE** file) {
  *file = nullptr;
  // A read-only file stays unwritten for every user: the owner's write permission is
  // what the read-only attribute means here, and the superuser would pass over it.
  struct stat existing;
  if (forWriting != 0 && ::stat(name, &existing) == 0 && S_ISREG(existing.st_mode) &&
      (existing.st_mode & S_IWUSR) == 0)
    return NO_DATA_FILE;
  std::FILE* stream =
      forWriting != 0 ? OpenForWriting(name, linkFlags) : OpenForReading(name, linkFlags);
  if (stream == nullptr) return NO_DATA_FILE;
  struct stat info;
  if (::fstat(::fileno(stream), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    return NO_DATA_FILE;
  }
  // Blocks are large and every written block is flushed at once: a stream buffer would
  // only add a copy of each block (and split its write in two).
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *file = stream;
  return static_cast<uint16_t>(::fileno(stream));
}

}  // namespace

uint16_t FileExists(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 ? 1 : 0;
}

uint16_t OpenDataFile(const char* name, uint16_t forWriting, std::FILE** file) {
  return Open(name, forWriting, 0, file);
}

uint16_t OpenDataFileNoFollow(const char* name, uint16_t forWriting, std::FILE** file) {
  // O_NOFOLLOW fails the open itself when the name is a link: nothing is created or
  // truncated at the other end, not even by a link that leads nowhere yet.
  return Open(name, forWriting, O_NOFOLLOW, file);
}

uint32_t GetDataFileLength(std::FILE* file) {
  if (file == nullptr) return UNKNOWN_FILE_LENGTH;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return UNKNOWN_FILE_LENGTH;
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) >= UNKNOWN_FILE_LENGTH)
    return UNKNOWN_FILE_LENGTH;
  return static_cast<uint32_t>(info.st_size);
}

}  // namespace host
