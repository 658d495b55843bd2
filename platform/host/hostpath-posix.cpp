// Host paths on POSIX: "/" joins them, and any byte but "/" and NUL may be in a name; the
// names refused here are the ones that would leave the directory or name no entry.
#include "host/hostpath.h"
#include "hostpathrules.h"

namespace host {

char PathSeparator() {
  return '/';
}

std::string_view PathSeparators() {
  return "/";
}

bool IsPlainFileName(const std::string& name) {
  return IsPlainOnEveryHost(name);
}

}  // namespace host
