// Data files on POSIX: existence and length from stat, directories refused at the open
// (reading one would only fail later, at its first block), read-only files refused for
// writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/datafile.h"

namespace host {
namespace {

// Opening a FIFO for reading would wait for a writer, for ever when there is none: the
// open does not wait, and what follows reads as usual (a FIFO has no length to copy by).
std::FILE* OpenForReading(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* stream = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
                          ? nullptr
                          : ::fdopen(fd, "rb");
  if (stream == nullptr) ::close(fd);
  return stream;
}

}  // namespace

uint16_t FileExists(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 ? 1 : 0;
}

uint16_t OpenDataFile(const char* name, uint16_t forWriting, std::FILE** file) {
  *file = nullptr;
  // A read-only file stays unwritten for every user: the owner's write permission is
  // what the read-only attribute means here, and the superuser would pass over it.
  struct stat existing;
  if (forWriting != 0 && ::stat(name, &existing) == 0 && S_ISREG(existing.st_mode) &&
      (existing.st_mode & S_IWUSR) == 0)
    return NO_DATA_FILE;
  std::FILE* stream = forWriting != 0 ? std::fopen(name, "w+b") : OpenForReading(name);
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

uint32_t GetDataFileLength(std::FILE* file) {
  if (file == nullptr) return UNKNOWN_FILE_LENGTH;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    return UNKNOWN_FILE_LENGTH;
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) >= UNKNOWN_FILE_LENGTH)
    return UNKNOWN_FILE_LENGTH;
  return static_cast<uint32_t>(info.st_size);
}

}  // namespace host
