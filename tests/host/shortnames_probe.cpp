// Prints the entries of one host directory as the copy to the card sees them, one line
// each: the name, a tab, the short name, in the order of the enumeration.
#include <cstdio>
#include <vector>

#include "host/hostdirectory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shortnames_probe <directory>\n");
    return 2;
  }
  std::vector<host::HostDirectoryEntry> entries;
  if (!host::ReadHostDirectory(argv[1], &entries)) {
    std::fprintf(stderr, "shortnames_probe: cannot read %s\n", argv[1]);
    return 1;
  }
  for (const host::HostDirectoryEntry& entry : entries)
    std::printf("%s\t%s\n", entry.name.c_str(), entry.shortName.c_str());
  return 0;
}
