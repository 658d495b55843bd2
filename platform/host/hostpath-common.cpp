// Names from a card that may become one component of a host path.
#include "host/hostpath.h"
#include "hostpathrules.h"

namespace host {
namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDeviceName(std::string base) {
  // Windows also takes "CON " and "con .txt" for the device.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = UpperAscii(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

bool IsPlainOnEveryHost(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool IsWindowsReservedName(const std::string& name) {
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return true;
  return IsDeviceName(name.substr(0, name.find('.')));
}

}  // namespace host
