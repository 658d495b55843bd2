/*
 * Turns a path into components and a component into name and extension, and checks names for new
 * entries. Splitting is lenient about characters and lengths; only IsValidNewName applies those
 * limits. It takes no lower-case ASCII letters, so names must be upper-cased before.
 */
#include "facadenames.h"

#include <cstring>

#include "ffs2/cardpath.h"
#include "ffs2/directoryentry.h"

namespace ffs2 {

namespace {

bool IsNameByte(unsigned char byte) {
  if (byte >= 0x80) return true;
  if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
  // strchr also finds the terminating zero, so byte 0 is ruled out first.
  return byte != 0 && std::strchr("!#$%&'()-@^_`{}~", byte) != nullptr;
}

bool IsValidPart(const std::string& part, size_t most) {
  if (part.empty() || part.size() > most) return false;
  for (char ch : part)
    if (!IsNameByte(static_cast<unsigned char>(ch))) return false;
  return true;
}

}  // namespace

bool SplitFacadePath(std::string_view path, std::vector<std::string>* components) {
  components->clear();
  const std::string upper = UpperCasePath(path);
  size_t start = 0;
  while (start <= upper.size()) {
    size_t end = upper.find_first_of("/\\", start);
    if (end == std::string::npos) end = upper.size();
    std::string component = upper.substr(start, end - start);
    if (component == "." || component == "..") return false;
    // Empty pieces are skipped: "/A//B/" gives A and B, and "/" gives an empty list and true.
    if (!component.empty()) components->push_back(std::move(component));
    start = end + 1;
  }
  return true;
}

void SplitComponent(const std::string& component, std::string* name, std::string* extension) {
  // The last dot divides: "A.B.C" becomes "A.B" and "C".
  const size_t dot = component.rfind('.');
  *name = component.substr(0, dot);
  *extension = dot == std::string::npos ? std::string() : component.substr(dot + 1);
}

bool IsValidNewName(const std::string& component) {
  const size_t dot = component.find('.');
  if (dot == std::string::npos) return IsValidPart(component, NAME_BYTES);
  // One dot at most, with something on both sides: "A." fails on its empty extension.
  if (component.find('.', dot + 1) != std::string::npos) return false;
  return IsValidPart(component.substr(0, dot), NAME_BYTES) &&
         IsValidPart(component.substr(dot + 1), EXTENSION_BYTES);
}

}  // namespace ffs2
