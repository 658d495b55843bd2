// 8.3 names made the way FAT file systems make them, for hosts that keep none: a name that
// is a valid 8.3 name keeps its own; any other gets a basis name with a "~N" tail that no
// other name of the same directory has.
#pragma once

#include <set>
#include <string>

namespace host {

// True when the name is a valid 8.3 name as it stands (letter case aside).
bool IsShortName(const std::string& name);

// Gives the names of one directory their short names, one call per name, in the order
// the directory's names are handed over.
class ShortNameGenerator {
 public:
  // Keeps a short name that an entry already has, so no generated name repeats it.
  void Reserve(const std::string& shortName);
  // True when the short name (letter case aside) is reserved or was given out.
  bool IsTaken(const std::string& shortName) const;
  // The name itself when it is a valid 8.3 name not yet taken, else a generated one;
  // either way it is taken from then on. Empty only when every "~N" tail of the name's
  // basis is taken.
  std::string ShortNameFor(const std::string& longName);

 private:
  std::set<std::string> taken_;  // upper case
};

}  // namespace host
