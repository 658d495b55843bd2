/*
 * Turns the value texts of options into numbers and card targets. ParseTarget tries a single
 * letter as a drive first and hands other texts to ParseNumber. ParseNumber reports a bad text
 * through its ok flag or, without one, through AlertMessage, so callers that pass no flag need no
 * check of their own.
 */
#include "frontend/optionvalues.h"

#include "console/messagenumbers.h"
#include "frontend/settings.h"

namespace {

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int DigitValue(char c, unsigned base) {
  c = UpperCase(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint32_t ParseNumber(const char* text, const char** end, uint16_t* ok) {
  bool good = false;
  uint32_t value = 0;
  const char* p = text;
  if (p != nullptr && *p != 0) {
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
    }
    bool anyDigit = false;
    for (;; ++p) {
      if (*p == 0) {
        good = true;
        break;
      }
      if (*p == ',' && anyDigit && end != nullptr) {
        ++p;
        good = true;
        break;
      }
      int digit = DigitValue(*p, base);
      // A value that needs more than 32 bits would name something else: refuse it.
      if (digit < 0 || value > (UINT32_MAX - static_cast<uint32_t>(digit)) / base) break;
      // The test above keeps this within 32 bits: 4294967295 passes, while the last digit of
      // 4294967296 stops the loop with the number not good.
      value = value * base + static_cast<uint32_t>(digit);
      anyDigit = true;
    }
  }
  if (end != nullptr) *end = p;
  if (ok != nullptr) {
    *ok = good ? 1 : 0;
  } else if (!good) {
    AlertMessage(MSG_BAD_NUMBER, {text != nullptr ? text : ""});
  }
  return value;
}

uint16_t ParseTarget(char* text) {
  if (text[0] == 0) {
    AlertMessage(MSG_BAD_OPTION, {""});
    return TARGET_NONE;
  }
  if (text[1] == 0) {
    char letter = UpperCase(text[0]);
    if (letter >= 'A' && letter <= 'Z') {
      text[0] = letter;
      // The low bits count from A: "e" gives TARGET_DRIVE | 4.
      return static_cast<uint16_t>(TARGET_DRIVE | (letter - 'A'));
    }
  }
  uint32_t socket = ParseNumber(text, nullptr, nullptr);
  // Sockets from 0x8000 up would read as drive letters or as "not given".
  if (socket > 0x7FFF) AlertMessage(MSG_BAD_NUMBER, {text});
  return static_cast<uint16_t>(socket);
}
