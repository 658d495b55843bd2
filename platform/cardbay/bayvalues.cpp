/*
 * Turns the text of keys and values into typed values. Numbers pass through ParseDigits, which
 * checks digits and limit, and its callers narrow the result to the width asked for. Every parser
 * returns false on bad text and stores its result only on success, so a caller's default survives
 * a fault. List parsers collect into a local first for the same reason.
 */
#include "bayvalues.h"

#include <cctype>
#include <filesystem>

namespace cardbay {
namespace {

bool ParseDigits(const std::string& text, uint32_t base, uint64_t limit, uint64_t* value) {
  // Callers rely on this to refuse a bare "K" or a missing side of '='.
  if (text.empty()) return false;
  uint64_t result = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    } else {
      return false;
    }
    if (digit >= base) return false;
    result = result * base + digit;
    // Testing after each digit stops a long text before the 64-bit value can overflow, as the
    // limits passed here have at most 32 bits. With limit 255, "300" passes 3 and 30 and fails at
    // 300.
    if (result > limit) return false;
  }
  *value = result;
  return true;
}

bool ParseNumber64(const std::string& text, uint64_t limit, uint64_t* value) {
  // "0x" alone is too short and fails as decimal. A leading zero does not mean octal: "010" is 10.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseDigits(text.substr(2), 16, limit, value);
  }
  return ParseDigits(text, 10, limit, value);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
  // '\r' is trimmed too, so lines ending in CR LF parse like those ending in LF.
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // Runs of blanks give no empty words.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool ParseNumber(const std::string& text, uint32_t max, uint32_t* value) {
  uint64_t result;
  if (!ParseNumber64(text, max, &result)) return false;
  *value = static_cast<uint32_t>(result);
  return true;
}

bool ParseNumber16(const std::string& text, uint16_t* value) {
  uint32_t number;
  if (!ParseNumber(text, 0xFFFF, &number)) return false;
  *value = static_cast<uint16_t>(number);
  return true;
}

bool ParseNumber8(const std::string& text, uint8_t* value) {
  uint32_t number;
  if (!ParseNumber(text, 0xFF, &number)) return false;
  *value = static_cast<uint8_t>(number);
  return true;
}

bool ParseSize(const std::string& text, uint32_t* value) {
  if (text.empty()) return false;
  uint64_t unit = 1;
  std::string digits = text;
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  // K and M are no hex digits, so a suffix never takes a digit away from a 0x number.
  if (last == 'K' || last == 'M') {
    unit = last == 'K' ? 1024 : 1024 * 1024;
    digits.pop_back();
  }
  uint64_t count;
  // The limit is divided by the unit so that the product fits 32 bits: for M it is 4095, so "4M"
  // gives 4194304 and "4096M" is refused.
  if (!ParseNumber64(digits, UINT32_MAX / unit, &count)) return false;
  *value = static_cast<uint32_t>(count * unit);
  return true;
}

// Case does not matter; "1" and "true" are refused.
bool ParseSwitch(const std::string& text, bool* value) {
  std::string word = Lower(text);
  if (word == "yes" || word == "on") {
    *value = true;
    return true;
  }
  if (word == "no" || word == "off") {
    *value = false;
    return true;
  }
  return false;
}

bool ParseCardKind(const std::string& text, CardKind* kind) {
  static const struct {
    const char* name;
    CardKind kind;
  } kinds[] = {{"flash", CardKind::Flash},
               {"sram", CardKind::Sram},
               {"ata", CardKind::Ata},
               {"other", CardKind::Other},
               {"empty", CardKind::Empty}};
  std::string word = Lower(text);
  for (const auto& entry : kinds) {
    if (word == entry.name) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

bool ParseDriveLetter(const std::string& text, char* drive) {
  // Just one letter: "c" gives 'C', while "C:" is refused.
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  *drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return true;
}

// Empty text gives an empty list; order and duplicates are kept.
bool ParseNumberList(const std::string& text, uint32_t max, std::vector<uint32_t>* values) {
  std::vector<uint32_t> result;
  for (const std::string& word : SplitWords(text)) {
    uint32_t value;
    if (!ParseNumber(word, max, &value)) return false;
    result.push_back(value);
  }
  *values = result;
  return true;
}

// Names must be in capitals. Empty text gives 0, no client at all; "TARNEX BRENNIK" gives 1 | 4 =
// 5.
bool ParseClients(const std::string& text, uint8_t* clients) {
  uint8_t result = 0;
  for (const std::string& word : SplitWords(text)) {
    if (word == "TARNEX") {
      result |= CLIENT_TARNEX;
    } else if (word == "MIRVA") {
      result |= CLIENT_MIRVA;
    } else if (word == "BRENNIK") {
      result |= CLIENT_BRENNIK;
    } else {
      return false;
    }
  }
  *clients = result;
  return true;
}

// Both sides are hexadecimal with or without 0x: "90=14" maps 0x90 to 0x14. No blank may stand
// around '='.
bool ParseFailRequests(const std::string& text, std::map<uint8_t, uint16_t>* pairs) {
  std::string spaced = text;
  for (char& c : spaced) {
    if (c == ',') c = ' ';
  }
  std::map<uint8_t, uint16_t> result;
  for (const std::string& word : SplitWords(spaced)) {
    size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string sub = word.substr(0, equals);
    std::string code = word.substr(equals + 1);
    if (sub.size() > 2 && sub[0] == '0' && (sub[1] == 'x' || sub[1] == 'X')) sub = sub.substr(2);
    if (code.size() > 2 && code[0] == '0' && (code[1] == 'x' || code[1] == 'X')) {
      code = code.substr(2);
    }
    uint64_t subValue, codeValue;
    // A subfunction must lie in 0x80 to 0xFF, which also fits the 8-bit key.
    if (!ParseDigits(sub, 16, 0xFF, &subValue) || subValue < 0x80) return false;
    if (!ParseDigits(code, 16, 0xFFFF, &codeValue) || codeValue == 0) return false;
    // "90" and "0x90" are the same subfunction, so giving both is a fault.
    if (result.count(static_cast<uint8_t>(subValue))) return false;
    result[static_cast<uint8_t>(subValue)] = static_cast<uint16_t>(codeValue);
  }
  *pairs = result;
  return true;
}

bool ParsePath(const std::string& text, const std::string& baseDirectory, std::string* path) {
  if (text.empty()) return false;
  std::filesystem::path given(text);
  // Only a relative path is joined to the base; with no base it stays relative to the current
  // directory.
  if (given.is_absolute() || baseDirectory.empty()) {
    *path = given.string();
  } else {
    *path = (std::filesystem::path(baseDirectory) / given).string();
  }
  return true;
}

}  // namespace cardbay
