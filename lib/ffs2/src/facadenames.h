// Paths and names as the façade takes them: components separated by '/' or '\', compared
// without regard to ASCII case, new names held to the 8.3 rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ffs2 {

// The upper-cased components of a path from the root; empty components are dropped, so
// "" and "/" name the root. False when a component is "." or "..": the façade takes
// paths from the root only.
bool SplitFacadePath(std::string_view path, std::vector<std::string>* components);

// A component's name and extension, split at its last dot.
void SplitComponent(const std::string& component, std::string* name, std::string* extension);

// Whether an upper-cased component can be stored and found again: 1 to 8 name bytes, and
// when there is a dot, 1 to 3 extension bytes after it; every byte a letter, a digit, one
// of !#$%&'()-@^_`{}~ or a byte from 0x80 up.
bool IsValidNewName(const std::string& component);

}  // namespace ffs2
