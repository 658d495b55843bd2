// Path texts of card files and directories: components separated by backslashes, a name
// and an extension separated by a dot.
#pragma once

#include <string>
#include <string_view>

namespace ffs2 {

// ASCII letters upper-cased; every other byte as it is.
std::string UpperCasePath(std::string_view path);

struct SplitCardPath {
  std::string directory;  // empty: the directory the path starts from
  std::string name;       // before the last "." of the last component
  std::string extension;  // after it; empty without a "."
};

// The directory is the text before the last backslash; when that is nothing or only a
// drive ("E:"), the backslash stays with it, so that the path still starts at the root.
SplitCardPath SplitPath(std::string_view path);

}  // namespace ffs2
