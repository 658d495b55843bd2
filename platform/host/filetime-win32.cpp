// File times on Windows: the MS-DOS date and time are local time; setting one sets the
// creation, last-access and last-write times alike.
#include <windows.h>

#include "filetimefields.h"
#include "host/filetime.h"

namespace host {
namespace {

class FileHandle {
 public:
  FileHandle(const char* path, DWORD access)
      : handle_(::CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~FileHandle() {
    if (IsOpen()) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

uint16_t GetHostFileTime(const char* path, uint16_t* date, uint16_t* time) {
  FileHandle file(path, GENERIC_READ);
  if (!file.IsOpen()) return 0;
  FILETIME written;
  FILETIME local;
  WORD dosDate = 0;
  WORD dosTime = 0;
  if (!::GetFileTime(file.Get(), nullptr, nullptr, &written)) return 0;
  if (!::FileTimeToLocalFileTime(&written, &local)) return 0;
  if (!::FileTimeToDosDateTime(&local, &dosDate, &dosTime)) return 0;
  *date = dosDate;
  *time = dosTime;
  return 1;
}

uint16_t SetHostFileTime(const char* path, uint16_t date, uint16_t time) {
  // Checked here so that every host refuses the same dates and times.
  DosMoment moment;
  if (!DecodeDosDateTime(date, time, &moment)) return 0;
  FILETIME local;
  FILETIME universal;
  if (!::DosDateTimeToFileTime(date, time, &local)) return 0;
  if (!::LocalFileTimeToFileTime(&local, &universal)) return 0;
  FileHandle file(path, GENERIC_READ | GENERIC_WRITE);
  if (!file.IsOpen()) return 0;
  return ::SetFileTime(file.Get(), &universal, &universal, &universal) ? 1 : 0;
}

}  // namespace host
