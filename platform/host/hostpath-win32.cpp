// Host paths on Windows: "\" joins them and "/" separates as well; device names would open
// the device instead of a file, and a trailing dot or space would be dropped, naming
// another entry.
#include "host/hostpath.h"
#include "hostpathrules.h"

namespace host {

char PathSeparator() {
  return '\\';
}

std::string_view PathSeparators() {
  return "\\/";
}

bool IsPlainFileName(const std::string& name) {
  return IsPlainOnEveryHost(name) && !IsWindowsReservedName(name);
}

}  // namespace host
