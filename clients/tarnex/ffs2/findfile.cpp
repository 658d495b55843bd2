// Looking up a file by its path, the current directory kept.
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

EntryPointer Ffs2Volume::FindFile(const char* pathText) {
  status = StatusOk;
  SavePath();
  const std::string path(pathText);
  std::string fileName = path;
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) {
    // The backslash stays with the directory part: "\NAME" is looked up in the root.
    const std::string directory = path.substr(0, slash + 1);
    fileName = path.substr(slash + 1);
    if (!ChangeDirectory(directory.c_str())) {
      if (status == StatusOk) status = StatusNotFound;
      RestorePath();
      return NO_ENTRY;
    }
  }
  const size_t dot = fileName.rfind('.');
  const std::string name = fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  const EntryPointer found = FindInDirectory(CurrentDirectory(), ENTRY_FILE, name, extension);
  RestorePath();
  return found;
}
