// Symbolic links on POSIX: lstat looks at the path's last component itself.
#include <sys/stat.h>

#include "host/hostlink.h"

namespace host {

bool IsHostLink(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace host
