// Data files on POSIX: existence and length from stat, directories refused at the open
// (reading one would only fail later, at its first block), read-only files refused for
// writing, a symbolic link at the name refused where the caller asks. What the copies
// carry with a file is read from and set on the open descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/datafile.h"
#include "posixfiledetails.h"

namespace host {
namespace {

// Opening a FIFO for reading would wait for a writer, for ever when there is none: the
// open does not wait, and what follows reads as usual (a FIFO has no length to copy by).
// A regular file ignores the flag, so only another kind of file has it taken off again.
// *info: the status of the file opened, a directory refused.
int OpenForReading(const char* name, struct stat* info) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  bool usable = ::fstat(fd, info) == 0 && !S_ISDIR(info->st_mode);
  if (usable && !S_ISREG(info->st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    usable = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  if (usable) return fd;
  ::close(fd);
  return -1;
}

// Blocks are large and every written block is flushed at once: a stream buffer would
// only add a copy of each block (and split its write in two).
void Unbuffered(std::FILE* stream) {
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

// A name that holds something already, truncated as "w+b" does (or made, should it have
// gone meanwhile). A read-only file stays unwritten for every user: the owner's write
// permission is what the read-only attribute means here, and the superuser would pass
// over it.
int OpenExistingForWriting(const char* name) {
  struct stat existing;
  if (::stat(name, &existing) == 0 && S_ISREG(existing.st_mode) &&
      (existing.st_mode & S_IWUSR) == 0)
    return -1;
  const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) return fd;
  ::close(fd);
  return -1;
}

// Makes the file and opens it for writing only where the name holds nothing yet. "x" makes
// the open exclusive, which fails on any entry at the name and so follows no link; "e"
// closes it on exec. Opened so, the stream needs no call to learn the descriptor's flags,
// as a stream put on an open descriptor does.
uint16_t CreateNew(const char* name, std::FILE** file) {
  std::FILE* stream = std::fopen(name, "w+bxe");
  *file = stream;
  if (stream == nullptr) return NO_DATA_FILE;
  Unbuffered(stream);
  return static_cast<uint16_t>(::fileno(stream));
}

// info: where a read's file status goes.
uint16_t Open(const char* name, uint16_t forWriting, std::FILE** file, struct stat* info) {
  *file = nullptr;
  // A name that holds nothing yet (the usual case of a copy) is made at once: a file just
  // made is a plain writable file and needs no check, and no link was followed to it.
  if (forWriting != 0) {
    const uint16_t made = CreateNew(name, file);
    if (made != NO_DATA_FILE) return made;
  }
  struct stat readInfo;
  const int fd = forWriting != 0 ? OpenExistingForWriting(name)
                                 : OpenForReading(name, info != nullptr ? info : &readInfo);
  if (fd < 0) return NO_DATA_FILE;
  std::FILE* stream = ::fdopen(fd, forWriting != 0 ? "w+b" : "rb");
  if (stream == nullptr) {
    ::close(fd);
    return NO_DATA_FILE;
  }
  Unbuffered(stream);
  *file = stream;
  return static_cast<uint16_t>(fd);
}

uint32_t LengthOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return UNKNOWN_FILE_LENGTH;
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) >= UNKNOWN_FILE_LENGTH)
    return UNKNOWN_FILE_LENGTH;
  return static_cast<uint32_t>(info.st_size);
}

}  // namespace

uint16_t FileExists(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 ? 1 : 0;
}

uint16_t OpenDataFile(const char* name, uint16_t forWriting, std::FILE** file) {
  return Open(name, forWriting, file, nullptr);
}

uint32_t GetDataFileLength(std::FILE* file) {
  if (file == nullptr) return UNKNOWN_FILE_LENGTH;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0) return UNKNOWN_FILE_LENGTH;
  return LengthOf(info);
}

uint16_t OpenDataFileWithDetails(const char* name, std::FILE** file, uint32_t* length,
                                 DataFileDetails* details) {
  *details = DataFileDetails();
  *length = UNKNOWN_FILE_LENGTH;
  struct stat info;
  const uint16_t descriptor = Open(name, 0, file, &info);
  if (descriptor == NO_DATA_FILE) return NO_DATA_FILE;
  *length = LengthOf(info);
  details->attributes = AttributesOfMode(info.st_mode, name);
  if (!DosDateTimeOfMoment(info.st_mtime, &details->date, &details->time))
    details->date = details->time = 0;
  return descriptor;
}

void CloseDataFileWithDetails(std::FILE* file, const char* /*name*/,
                              const DataFileDetails& details) {
  if (file == nullptr) return;
  std::fflush(file);
  const int fd = ::fileno(file);
  time_t when = 0;
  if (MomentOfDosDateTime(details.date, details.time, &when)) {
    struct timespec times[2];
    times[0].tv_sec = when;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::futimens(fd, times);
  }
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    const mode_t mode = ModeWithAttributes(info.st_mode, details.attributes);
    // A change of mode to the mode the file has changes nothing, except that it may drop
    // a set-group-ID bit: only then is it made all the same.
    if (mode != (info.st_mode & 07777) || (mode & S_ISGID) != 0) ::fchmod(fd, mode);
  }
  std::fclose(file);
}

}  // namespace host
