/*
 * Parses the ON/OFF word by comparing it, letter by letter and without regard to case, with each
 * accepted word in turn.
 */
#include "cardaccess/onoffword.h"

#include "console/messagenumbers.h"
#include "console/messages.h"

namespace {

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(const char* text, const char* upperWord) {
  while (*upperWord != 0) {
    if (UpperCase(*text) != *upperWord) return false;
    ++text;
    ++upperWord;
  }
  // The text must end here too, so ONE is not taken for ON.
  return *text == 0;
}

}  // namespace

uint16_t ParseOnOff(const char* text) {
  if (EqualsIgnoringCase(text, "ON")) return 1;
  if (EqualsIgnoringCase(text, "OFF")) return 0;
  AlertMessage(MSG_BAD_ON_OFF, {text});
  return 0;
}
