// Data files on Windows: existence from the file attributes, length from the file handle
// behind the stream. What the copies carry with a file is read and set by name, with the
// file closed: the time is reached through a handle of its own that shares the file with
// nothing.
#include <windows.h>

#include <io.h>

#include "host/datafile.h"
#include "host/fileattributes.h"
#include "host/filetime.h"

namespace host {

uint16_t FileExists(const char* name) {
  return ::GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

uint16_t OpenDataFile(const char* name, uint16_t forWriting, std::FILE** file) {
  *file = nullptr;
  // Windows refuses to write a read-only file; asked first so that a host which lets a
  // privileged user pass over it (wine run as root) refuses as well.
  const DWORD attributes = ::GetFileAttributesA(name);
  if (forWriting != 0 && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return NO_DATA_FILE;
  // The run-time refuses to open a directory as a stream.
  std::FILE* stream = std::fopen(name, forWriting != 0 ? "w+b" : "rb");
  if (stream == nullptr) return NO_DATA_FILE;
  // Blocks are large and every written block is flushed at once: a stream buffer would
  // only add a copy of each block (and split its write in two).
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *file = stream;
  return static_cast<uint16_t>(::_fileno(stream));
}

uint32_t GetDataFileLength(std::FILE* file) {
  if (file == nullptr) return UNKNOWN_FILE_LENGTH;
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK)
    return UNKNOWN_FILE_LENGTH;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) return UNKNOWN_FILE_LENGTH;
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) >= UNKNOWN_FILE_LENGTH)
    return UNKNOWN_FILE_LENGTH;
  return static_cast<uint32_t>(size.QuadPart);
}

uint16_t OpenDataFileWithDetails(const char* name, std::FILE** file, uint32_t* length,
                                 DataFileDetails* details) {
  *details = DataFileDetails();
  *length = UNKNOWN_FILE_LENGTH;
  if (GetHostFileAttributes(name, &details->attributes) == 0) details->attributes = 0;
  if (GetHostFileTime(name, &details->date, &details->time) == 0) details->date = details->time = 0;
  const uint16_t descriptor = OpenDataFile(name, 0, file);
  if (descriptor != NO_DATA_FILE) *length = GetDataFileLength(*file);
  return descriptor;
}

void CloseDataFileWithDetails(std::FILE* file, const char* name, const DataFileDetails& details) {
  if (file == nullptr) return;
  CloseDataFile(file);
  // The time first: a read-only file can still be given its time.
  SetHostFileTime(name, details.date, details.time);
  SetHostFileAttributes(name, details.attributes);
}

}  // namespace host
