// Host directories of the FFS2 copies: making one, and reading one's entries with the
// short (8.3) names the card stores them under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct HostDirectoryEntry {
  std::string name;       // the name the file system holds
  std::string shortName;  // its 8.3 form: the host's own, else one generated for it
  bool isDirectory = false;
};

// The entries of the directory except "." and "..", ordered by name with letter case
// ignored (ASCII letters compared as upper case; ties by bytes), each with a short name
// unique in the directory. False when the directory cannot be read.
bool ReadHostDirectory(const char* path, std::vector<HostDirectoryEntry>* entries);

}  // namespace host
