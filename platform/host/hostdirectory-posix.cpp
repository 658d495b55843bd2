// Host directories on POSIX. A directory is what stat calls one, so a symbolic link to a
// directory is read as the directory it leads to; a link that leads nowhere is a file
// (its copy then fails at the open, and is reported).
#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "hostdirectoryorder.h"

namespace host {
namespace {

class DirectoryStream {
 public:
  explicit DirectoryStream(const char* path) : dir_(::opendir(path)) {}
  ~DirectoryStream() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  DIR* Get() const { return dir_; }

 private:
  DIR* dir_;
};

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The type the directory gives with the entry answers for a plain file or directory; a
// link, or an entry whose type the file system does not give, is asked by its path.
bool IsDirectoryEntry(const struct dirent& item, const std::string& prefix) {
  switch (item.d_type) {
    case DT_DIR: return true;
    case DT_UNKNOWN:
    case DT_LNK: return IsDirectory(prefix + item.d_name);
    default: return false;
  }
}

}  // namespace

bool ReadHostDirectory(const char* path, std::vector<HostDirectoryEntry>* entries) {
  entries->clear();
  DirectoryStream dir(path);
  if (dir.Get() == nullptr) return false;
  std::string prefix = path;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';

  std::vector<HostDirectoryEntry> found;
  for (;;) {
    errno = 0;
    const struct dirent* item = ::readdir(dir.Get());
    if (item == nullptr) {
      if (errno != 0) return false;
      break;
    }
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    HostDirectoryEntry entry;
    entry.name = item->d_name;
    entry.shortName = entry.name;  // POSIX keeps no short names: the name is the candidate
    entry.isDirectory = IsDirectoryEntry(*item, prefix);
    found.push_back(entry);
  }
  OrderHostDirectoryEntries(&found);
  entries->swap(found);
  return true;
}

}  // namespace host
