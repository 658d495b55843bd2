// Target directories on Windows: a handle of the directory, opened without following a
// reparse point below the top, with the right to list it and without sharing the right to
// delete. While it is held, the directory can be neither renamed nor removed, so no link can
// take its place; as every directory from the top down is held so, the full path of an
// entry leads into the directory held, and entries are reached by it. What stands at an
// entry's own name is judged by the handle opened (a reparse point is opened as itself, not
// followed), and the copy's details are set through the open file's handle.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "filetimefields.h"
#include "host/fileattributes.h"
#include "host/targetdirectory.h"

namespace host {
namespace {

HANDLE Handle(intptr_t held) {
  return reinterpret_cast<HANDLE>(held);
}

// As the copies join host paths: the directory, "\" unless it ends with one, the name.
std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

HANDLE HoldDirectory(const std::string& path, DWORD linkFlag) {
  return ::CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | linkFlag, nullptr);
}

DWORD AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return INVALID_FILE_ATTRIBUTES;
  return info.dwFileAttributes;
}

// A handle of a directory that is not a reparse point is kept in *held; any other is
// closed.
void KeepDirectory(HANDLE handle, intptr_t* held) {
  if (handle == INVALID_HANDLE_VALUE) return;
  const DWORD attributes = AttributesOf(handle);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    *held = reinterpret_cast<intptr_t>(handle);
    return;
  }
  ::CloseHandle(handle);
}

// As the run-time opens a stream for "w+b"; a reparse point at the name is opened as
// itself.
HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
  return ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool PlainWritableFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) == 0;
}

// The stream on the handle of a plain disk file, as OpenDataFile gives it; any other
// handle is closed.
uint16_t Stream(HANDLE handle, std::FILE** file) {
  if (handle == INVALID_HANDLE_VALUE) return NO_DATA_FILE;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !PlainWritableFile(AttributesOf(handle))) {
    ::CloseHandle(handle);
    return NO_DATA_FILE;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return NO_DATA_FILE;
  }
  std::FILE* stream = ::_fdopen(fd, "w+b");
  if (stream == nullptr) {
    ::_close(fd);
    return NO_DATA_FILE;
  }
  // Blocks are large and every written block is flushed at once: a stream buffer would
  // only add a copy of each block (and split its write in two).
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *file = stream;
  return static_cast<uint16_t>(fd);
}

// The attributes of the open file, as FILE_BASIC_INFO carries them (times of 0 are left
// as they are; FILE_ATTRIBUTE_NORMAL alone clears the others). The call came with Windows
// versions later than the oldest the build names, so it is looked up. False when the host
// has no such call or it fails.
bool SetAttributesOfHandle(HANDLE handle, DWORD attributes) {
  struct BasicInformation {
    LARGE_INTEGER creationTime;
    LARGE_INTEGER lastAccessTime;
    LARGE_INTEGER lastWriteTime;
    LARGE_INTEGER changeTime;
    DWORD fileAttributes;
  };
  constexpr int FILE_BASIC_INFO_CLASS = 0;
  using SetInformation = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return false;
  const auto set = reinterpret_cast<SetInformation>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "SetFileInformationByHandle")));
  if (set == nullptr) return false;
  BasicInformation basic = {};
  basic.fileAttributes = attributes;
  return set(handle, FILE_BASIC_INFO_CLASS, &basic, sizeof basic) != 0;
}

}  // namespace

void TargetDirectory::Release() {
  if (held_ != NOT_HELD) ::CloseHandle(Handle(held_));
  held_ = NOT_HELD;
}

TargetDirectory::Reach TargetDirectory::Top(const std::string& path, TargetDirectory* directory) {
  *directory = TargetDirectory();
  directory->path_ = path;
  if (path.empty()) return FOUND;
  Reach reach = FOUND;
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!::CreateDirectoryA(path.c_str(), nullptr)) return NOT_MADE;
    reach = MADE;
  }
  // The user named the top: a link on the way there is followed. "C:" joins its entries
  // as "C:\NAME", so it is the root that is held.
  const std::string held = path.back() == ':' ? path + "\\" : path;
  KeepDirectory(HoldDirectory(held, 0), &directory->held_);
  return reach;
}

TargetDirectory::Reach TargetDirectory::Enter(const std::string& name,
                                              TargetDirectory* directory) const {
  *directory = TargetDirectory();
  directory->path_ = Join(path_, name);
  if (!IsHeld()) return NOT_MADE;
  const std::string& path = directory->path_;
  const HANDLE found = HoldDirectory(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (found != INVALID_HANDLE_VALUE) {
    const DWORD attributes = AttributesOf(found);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      ::CloseHandle(found);
      return LINK;
    }
    KeepDirectory(found, &directory->held_);
    return FOUND;
  }
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? LINK : FOUND;
  if (!::CreateDirectoryA(path.c_str(), nullptr)) return NOT_MADE;
  KeepDirectory(HoldDirectory(path, FILE_FLAG_OPEN_REPARSE_POINT), &directory->held_);
  return MADE;
}

uint16_t TargetDirectory::Holds(const std::string& name) const {
  if (!IsHeld()) return 0;
  return ::GetFileAttributesA(Join(path_, name).c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

uint16_t TargetDirectory::CreateNewFile(const std::string& name, std::FILE** file) const {
  *file = nullptr;
  if (!IsHeld()) return NO_DATA_FILE;
  // CREATE_NEW fails on any entry at the name, a reparse point included.
  return Stream(OpenForWriting(Join(path_, name), CREATE_NEW), file);
}

uint16_t TargetDirectory::OpenFileForWriting(const std::string& name, std::FILE** file) const {
  *file = nullptr;
  if (!IsHeld()) return NO_DATA_FILE;
  const uint16_t made = CreateNewFile(name, file);
  if (made != NO_DATA_FILE) return made;
  // Windows refuses to write a read-only file; asked first so that a host which lets a
  // privileged user pass over it (wine run as root) refuses as well. Nor is what is plainly
  // no plain file opened: a link, a directory.
  const std::string path = Join(path_, name);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !PlainWritableFile(attributes)) return NO_DATA_FILE;
  return Stream(OpenForWriting(path, CREATE_ALWAYS), file);
}

void TargetDirectory::DiscardCreatedFile(std::FILE* file, const std::string& name) const {
  if (file == nullptr) return;
  CloseDataFile(file);
  ::DeleteFileA(Join(path_, name).c_str());
}

void TargetDirectory::CloseFileWithDetails(std::FILE* file, const std::string& name,
                                           const DataFileDetails& details) const {
  if (file == nullptr) return;
  std::fflush(file);
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  // The time first, as a read-only file takes its time all the same; creation, last access
  // and last write alike. A date or time that names no moment changes none.
  DosMoment moment;
  FILETIME local;
  FILETIME universal;
  if (DecodeDosDateTime(details.date, details.time, &moment) &&
      ::DosDateTimeToFileTime(details.date, details.time, &local) &&
      ::LocalFileTimeToFileTime(&local, &universal))
    ::SetFileTime(handle, &universal, &universal, &universal);
  const DWORD carried = details.attributes & CARRIED_ATTRIBUTES;
  if (SetAttributesOfHandle(handle, carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL)) {
    std::fclose(file);
    return;
  }
  // A host without the call is given them by name, after the close.
  std::fclose(file);
  SetHostFileAttributes(Join(path_, name).c_str(), details.attributes);
}

}  // namespace host
