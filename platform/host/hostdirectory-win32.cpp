// Host directories on Windows: entries from FindFirstFileA / FindNextFileA, short names
// from GetShortPathNameA. A volume that keeps no short names answers with the long name;
// such names get generated short names, as on POSIX.
#include <string>

#include <windows.h>

#include "hostdirectoryorder.h"

namespace host {
namespace {

class FindHandle {
 public:
  FindHandle(const std::string& pattern, WIN32_FIND_DATAA* data)
      : handle_(::FindFirstFileA(pattern.c_str(), data)) {}
  ~FindHandle() {
    if (IsOpen()) ::FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The last component of the host's short form of the path; empty when it has none.
std::string HostShortName(const std::string& path) {
  // Asked with no room, the call tells the room it needs, its terminating NUL included.
  const DWORD room = ::GetShortPathNameA(path.c_str(), nullptr, 0);
  if (room == 0) return std::string();
  std::string buffer(room, '\0');
  const DWORD length = ::GetShortPathNameA(path.c_str(), &buffer[0], room);
  if (length == 0 || length >= room) return std::string();
  buffer.resize(length);
  return buffer.substr(buffer.find_last_of("\\/") + 1);
}

bool IsDotEntry(const char* name) {
  return std::string(name) == "." || std::string(name) == "..";
}

}  // namespace

bool ReadHostDirectory(const char* path, std::vector<HostDirectoryEntry>* entries) {
  entries->clear();
  std::string prefix = path;
  // "C:" alone means the current directory of drive C, which "C:*.*" keeps.
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':')
    prefix += '\\';

  WIN32_FIND_DATAA data;
  FindHandle find(prefix + "*.*", &data);
  if (!find.IsOpen()) {
    // Only the root of an empty volume has no entries at all, not even "." and "..".
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  std::vector<HostDirectoryEntry> found;
  do {
    // By name, not by position: a volume's root has no "." and "..".
    if (IsDotEntry(data.cFileName)) continue;
    HostDirectoryEntry entry;
    entry.name = data.cFileName;
    entry.shortName = HostShortName(prefix + entry.name);
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found.push_back(entry);
  } while (::FindNextFileA(find.Get(), &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) return false;

  OrderHostDirectoryEntries(&found);
  entries->swap(found);
  return true;
}

}  // namespace host
