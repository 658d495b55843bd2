// How an argument splits into an option name and its value.
#include "frontend/optionsyntax.h"

#include <cstdint>
#include <cstring>

#include "frontend/longoptions.h"

namespace {

// Blanks and control characters end a name like the end of the argument does.
bool EndsName(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and end a name without the cast.
  return static_cast<unsigned char>(c) <= ' ';
}

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-';
}

}  // namespace

OptionCode MatchHelp(const char*& cursor) {
  const char* p = cursor;
  if (*p == '?') {
    ++p;
  } else {
    static const char word[] = "HELP";
    unsigned matched = 0;
    while (word[matched] != 0 && UpperCase(p[matched]) == word[matched]) ++matched;
    // Any leading part of the word will do: "he" matches 2 letters, while "FF" matches none and is
    // left to the general path.
    if (matched == 0) return 0;
    p += matched;
  }
  // "/H:1" fails here, and SplitOption then reads it as the one-character option H with a value.
  if (!EndsName(*p)) return 0;
  cursor = p;
  return OptionName('H');
}

char ReadOptionChar(const char*& cursor, uint16_t* valuePresent, uint16_t* nameEnded) {
  *nameEnded = 0;
  char c = UpperCase(*cursor);
  if (!IsNameChar(c)) return 0;
  ++cursor;
  if (*cursor == ':' || *cursor == '=') {
    ++cursor;
    *valuePresent = 1;
    *nameEnded = 1;
  } else if (EndsName(*cursor)) {
    *nameEnded = 1;
  }
  return c;
}

OptionCode SplitOption(const char*& arg, uint16_t* valuePresent) {
  *valuePresent = 0;
  if (IsLongHelp(arg)) {
    arg += std::strlen(arg);
    return OptionName('H');
  }
  const char* p = arg;
  bool prefixed = (*p == '/' || *p == '-');
  if (prefixed) ++p;
  // Tried first, since "/HE" would otherwise read as a two-character option. Without a prefix
  // nothing but help is accepted, so "?" works and "ES:2" gives 0.
  OptionCode help = MatchHelp(p);
  if (help != 0 || !prefixed) {
    if (help != 0) arg = p;
    return help;
  }

  uint16_t ended = 0;
  char first = ReadOptionChar(p, valuePresent, &ended);
  if (first == 0) return 0;
  if (ended) {
    arg = p;
    return OptionName(first);
  }
  char second = ReadOptionChar(p, valuePresent, &ended);
  // For "/es:2" the S is followed by ':', leaving arg at "2" and the code 0x4553. In "/ESX:2" the
  // name goes on after two characters and is refused.
  if (second == 0 || !ended) {
    *valuePresent = 0;
    return 0;
  }
  arg = p;
  return OptionName(first, second);
}
