/*
 * Turns arguments of the form "/x:value" or "-x:value" into options. An argument of another form
 * or with an unknown letter is skipped without an error, and a repeated letter overwrites the
 * earlier value.
 */
#include "posthalt/options.h"

#include <limits>

#include "posthalt/unquote.h"

namespace posthalt {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Reading stops at the first character that is no digit: "12x" gives 12, and text without a number
// gives 0.
int32_t ReadWaitCount(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range, so any number of
  // digits is read without overflow.
  const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (magnitude < limit) magnitude = magnitude * 10 + (text[at] - '0');
  }
  // Out-of-range numbers are clamped: "2147483648" reaches the limit and gives 2147483647, while
  // "-2147483648" gives the minimum itself.
  if (negative) {
    return magnitude >= limit ? std::numeric_limits<int32_t>::min()
                              : static_cast<int32_t>(-magnitude);
  }
  return magnitude >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

PosthaltOptions ParseOptions(const std::vector<std::string>& arguments) {
  PosthaltOptions options;
  for (const std::string& argument : arguments) {
    // The size test comes first, as the others read up to index 2. "/t:" passes with an empty
    // value, which sets the wait count to 0.
    if (argument.size() < 3 || (argument[0] != '/' && argument[0] != '-') || argument[2] != ':') {
      continue;
    }
    const std::string value = argument.substr(3);
    switch (argument[1]) {
      case 'p': options.path = Unquote(value); break;
      case 'w': options.title = Unquote(value); break;
      case 't': options.waitCount = ReadWaitCount(value); break;
      default: break;
    }
  }
  return options;
}

}  // namespace posthalt
