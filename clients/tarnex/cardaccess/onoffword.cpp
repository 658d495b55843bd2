#include "cardaccess/onoffword.h"

#include "console/messages.h"

namespace {

constexpr MessageCode BAD_ON_OFF = MSG_USAGE | 0x0D;

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(const char* text, const char* upperWord) {
  while (*upperWord != 0) {
    if (UpperCase(*text) != *upperWord) return false;
    ++text;
    ++upperWord;
  }
  return *text == 0;
}

}  // namespace

uint16_t ParseOnOff(const char* text) {
  if (EqualsIgnoringCase(text, "ON")) return 1;
  if (EqualsIgnoringCase(text, "OFF")) return 0;
  AlertMessage(BAD_ON_OFF, {text});
  return 0;
}
