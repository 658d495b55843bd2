// One order and one set of short names for a directory's entries on every host, so a copy
// to the card makes the same names in the same order wherever it runs.
#include <algorithm>
#include <string>

#include "host/shortname.h"
#include "hostdirectoryorder.h"

namespace host {
namespace {

unsigned char UpperAscii(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

int CompareIgnoringCase(const std::string& x, const std::string& y) {
  const size_t common = std::min(x.size(), y.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char p = UpperAscii(x[i]);
    const unsigned char q = UpperAscii(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

bool ComesBefore(const HostDirectoryEntry& a, const HostDirectoryEntry& b) {
  const int caseless = CompareIgnoringCase(a.name, b.name);
  if (caseless != 0) return caseless < 0;
  return a.name < b.name;  // std::string compares bytes as unsigned char
}

}  // namespace

void OrderHostDirectoryEntries(std::vector<HostDirectoryEntry>* entries) {
  std::sort(entries->begin(), entries->end(), ComesBefore);

  ShortNameGenerator generator;
  std::vector<bool> settled(entries->size(), false);
  for (size_t i = 0; i < entries->size(); ++i) {
    const std::string& own = (*entries)[i].shortName;
    if (IsShortName(own) && !generator.IsTaken(own)) {
      generator.Reserve(own);
      settled[i] = true;
    }
  }
  for (size_t i = 0; i < entries->size(); ++i) {
    HostDirectoryEntry& entry = (*entries)[i];
    if (!settled[i]) entry.shortName = generator.ShortNameFor(entry.name);
  }
}

}  // namespace host
