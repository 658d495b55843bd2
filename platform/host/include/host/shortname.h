// 8.3 names made the way FAT file systems make them, for hosts that keep none: a name that
// is a valid 8.3 name keeps its own; any other gets a basis name with a "~N" tail that no
// other name of the same directory has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace host {

// The most characters of the name part and of the extension of an 8.3 name.
constexpr size_t SHORT_NAME_LENGTH = 8;
constexpr size_t SHORT_EXTENSION_LENGTH = 3;

// True when the name is a valid 8.3 name as it stands (letter case aside).
bool IsShortName(const std::string& name);

// The 8.3 form of a name by the basis-name rules alone, without a "~N" tail: upper case,
// no blanks, only characters an 8.3 name may hold, the name part cut to 8 characters and
// the extension to 3. A valid 8.3 name gives itself in upper case; a name of which
// nothing is left ("", ".", "..") gives the empty text.
std::string BasisShortName(const std::string& longName);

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
  std::set<std::string> taken_;               // upper case
  std::map<std::string, uint32_t> nextTail_;  // by basis: the first tail not known taken
};

}  // namespace host
