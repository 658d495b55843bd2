// Changing the current directory along a path of components.
#include "ffs2/cardpath.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

namespace {

// "E:\" and "\" both name the root.
size_t RootPrefixLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (!path.empty() && path[0] == '\\') return 1;
  return 0;
}

}  // namespace

// Without a root prefix the path is walked from the current directory. A component that fails
// returns 0 and leaves the path as far as the earlier ones brought it.
uint16_t Ffs2Volume::ChangeDirectory(const char* pathText) {
  const std::string path = UpperCasePath(pathText);
  size_t start = RootPrefixLength(path);
  // Keeps just the root entry, or nothing when there is no root.
  if (start != 0) pathCount_ = pathCount_ == 0 ? 0 : 1;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component.empty()) break;
    if (!EnterComponent(component)) return 0;
    // After the last component this is one past the size, which ends the loop.
    start = end + 1;
  }
  return 1;
}

bool Ffs2Volume::EnterComponent(const std::string& component) {
  if (component == ".") return true;
  if (component == "..") {
    // The root cannot be left, so ".." there fails.
    if (pathCount_ <= 1) return false;
    --pathCount_;
    return true;
  }
  if (pathCount_ == 0) return false;
  // The first dot splits: "A.B.C" gives name "A" and extension "B.C".
  const size_t dot = component.find('.');
  const std::string name = component.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
  const EntryPointer found = FindInDirectory(CurrentDirectory(), ENTRY_DIRECTORY, name, extension);
  if (found == NO_ENTRY) return false;
  // Tested after the lookup, so a missing name fails without StatusNoMemory.
  if (pathCount_ >= PATH_LIMIT) {
    status = StatusNoMemory;
    return false;
  }
  path_[pathCount_++] = found;
  return true;
}
