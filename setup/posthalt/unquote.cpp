#include "posthalt/unquote.h"

namespace posthalt {

namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string Unquote(const std::string& value) {
  size_t first = 0;
  size_t end = value.size();
  while (first < end && IsWhiteSpace(value[first])) ++first;
  while (end > first && IsWhiteSpace(value[end - 1])) --end;
  std::string text = value.substr(first, end - first);
  if (!text.empty() && text.front() == '"') {
    // A lone quote is both the first and the last character.
    text = text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace posthalt
