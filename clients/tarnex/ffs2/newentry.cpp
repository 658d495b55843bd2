// The common start of creating a file or a directory: the parent directory is entered
// and the entry's name fields are filled.
#include "ffs2/cardpath.h"
#include "ffs2/entryname.h"
#include "ffs2/ffs2volume.h"

namespace {

// Only names that a later lookup can find again: one dot at most, parts that fit.
bool NameCanBeStored(const SplitCardPath& split, const std::string& component) {
  if (component.empty() || component == "." || component == "..") return false;
  return split.name.find('.') == std::string::npos;
}

}  // namespace

// On success the current directory is the new entry's parent and the caller restores the
// saved path; on failure (StatusNotFound) the path is already restored.
bool Ffs2Volume::PrepareNewEntry(const char* pathText, DirectoryEntry* entry) {
  const std::string path = UpperCasePath(pathText);
  const SplitCardPath split = SplitPath(path);
  const size_t slash = path.rfind('\\');
  const std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
  SavePath();
  if (!split.directory.empty() && !ChangeDirectory(split.directory.c_str())) {
    status = StatusNotFound;
    RestorePath();
    return false;
  }
  if (!NameCanBeStored(split, component) ||
      !FillNameFields(split.name, split.extension, entry->name, entry->extension)) {
    status = StatusNotFound;
    RestorePath();
    return false;
  }
  entry->sibling = NO_ENTRY;
  entry->primary = NO_ENTRY;
  entry->secondary = NO_ENTRY;
  entry->reserved = 0;
  entry->nameLength = NAME_LENGTH_WRITTEN;
  return true;
}
