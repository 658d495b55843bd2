// 8.3 names the way FAT makes them.
//
// A valid 8.3 name has 1 to 8 name characters, then optionally "." and 1 to 3 extension
// characters, and no other dot or space. The characters allowed are letters, digits,
// ! # $ % & ' ( ) - @ ^ _ ` { } ~ and every byte from 0x80 up.
//
// Any other name gets a basis name: upper-cased; spaces removed; leading dots removed;
// the text after the last remaining dot is the extension, cut to 3 characters; the other
// dots removed; characters not allowed become "_". The name part is cut so that it and a
// "~N" tail fit in 8 characters (6 characters with N of one digit), and N is the lowest
// number from 1 that gives a name not yet taken in the directory.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/shortname.h"

namespace host {
namespace {

constexpr uint32_t LAST_TAIL_NUMBER = 999999;  // "X~999999" still fits in 8

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(const std::string& text) {
  std::string upper;
  for (char c : text) upper += UpperAscii(c);
  return upper;
}

bool IsShortNameCharacter(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsShortNamePart(const std::string& part, size_t maxLength) {
  if (part.empty() || part.size() > maxLength) return false;
  for (char c : part) {
    if (!IsShortNameCharacter(c)) return false;
  }
  return true;
}

struct BasisName {
  std::string name;
  std::string extension;
};

std::string ShortNameCharacters(const std::string& text) {
  std::string mapped;
  for (char c : text) mapped += IsShortNameCharacter(c) ? UpperAscii(c) : '_';
  return mapped;
}

BasisName MakeBasisName(const std::string& longName) {
  std::string text;
  for (char c : longName) {
    if (c != ' ') text += c;
  }
  const size_t start = text.find_first_not_of('.');
  text = start == std::string::npos ? std::string() : text.substr(start);

  BasisName basis;
  const size_t lastDot = text.rfind('.');
  std::string name = text.substr(0, lastDot);
  if (lastDot != std::string::npos)
    basis.extension = ShortNameCharacters(text.substr(lastDot + 1, SHORT_EXTENSION_LENGTH));
  for (char c : name) {
    if (c != '.') basis.name += c;
  }
  basis.name = ShortNameCharacters(basis.name);
  return basis;
}

}  // namespace

bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return IsShortNamePart(name, SHORT_NAME_LENGTH);
  return IsShortNamePart(name.substr(0, dot), SHORT_NAME_LENGTH) &&
         IsShortNamePart(name.substr(dot + 1), SHORT_EXTENSION_LENGTH);
}

std::string BasisShortName(const std::string& longName) {
  const BasisName basis = MakeBasisName(longName);
  std::string shortName = basis.name.substr(0, SHORT_NAME_LENGTH);
  if (!basis.extension.empty()) shortName += "." + basis.extension;
  return shortName;
}

void ShortNameGenerator::Reserve(const std::string& shortName) {
  taken_.insert(UpperAscii(shortName));
}

bool ShortNameGenerator::IsTaken(const std::string& shortName) const {
  return taken_.count(UpperAscii(shortName)) != 0;
}

std::string ShortNameGenerator::ShortNameFor(const std::string& longName) {
  if (IsShortName(longName) && taken_.insert(UpperAscii(longName)).second) return longName;

  const BasisName basis = MakeBasisName(longName);
  // The tails tried depend only on the basis' first six characters and its extension.
  // Names are never given back, so a tail found taken stays taken: the next search for
  // the same basis goes on where this one stopped, and a directory of many names with one
  // basis costs linear time.
  uint32_t& number = nextTail_[basis.name.substr(0, SHORT_NAME_LENGTH - 2) + "." + basis.extension];
  for (number = std::max<uint32_t>(number, 1); number <= LAST_TAIL_NUMBER; ++number) {
    const std::string tail = "~" + std::to_string(number);
    std::string candidate = basis.name.substr(0, SHORT_NAME_LENGTH - tail.size()) + tail;
    if (!basis.extension.empty()) candidate += "." + basis.extension;
    if (taken_.insert(candidate).second) return candidate;
  }
  return std::string();
}

}  // namespace host
