/*
 * Lower-cases and searches text that may hold two-byte characters. Both operations first walk the
 * text from its start to mark where characters begin, because a byte seen alone does not tell
 * whether it is a second half, and then act only at marked offsets.
 */
#include "posthalt/ansitext.h"

#include <vector>

namespace posthalt {

namespace {

// Marks the offsets where a character starts; the entry past the end is a boundary too.
std::vector<bool> CharacterStarts(const std::string& text, LeadBytePredicate isLeadByte) {
  std::vector<bool> starts(text.size() + 1, false);
  size_t at = 0;
  while (at < text.size()) {
    starts[at] = true;
    // A lead byte that ends the text has no partner and counts as one character, so the walk stops
    // exactly at the size and never steps past it.
    const bool twoBytes =
        isLeadByte != nullptr && isLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size();
    at += twoBytes ? 2 : 1;
  }
  starts[text.size()] = true;
  return starts;
}

}  // namespace

std::string LowerAnsi(const std::string& text, LeadBytePredicate isLeadByte) {
  std::string lower = text;
  const std::vector<bool> starts = CharacterStarts(text, isLeadByte);
  for (size_t at = 0; at < lower.size(); ++at) {
    if (starts[at] && lower[at] >= 'A' && lower[at] <= 'Z') {
      lower[at] = static_cast<char>(lower[at] - 'A' + 'a');
    }
  }
  return lower;
}

bool ContainsAnsi(const std::string& text, const std::string& part, LeadBytePredicate isLeadByte) {
  if (part.size() > text.size()) return false;
  const std::vector<bool> starts = CharacterStarts(text, isLeadByte);
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (starts[at] && starts[at + part.size()] && text.compare(at, part.size(), part) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace posthalt
