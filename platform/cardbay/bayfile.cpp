/*
 * Parses INI text line by line into a BayConfig. Each line loses its comment and outer blanks,
 * then either opens a section or is a key that ApplyKey looks up in the rule table of the current
 * section. The pointer to the current socket selects that table: null means [services]. The first
 * fault ends the parse and leaves config partly filled, so a caller must not use it after false.
 */
#include "bayfile.h"

#include <set>

#include "baykeys.h"
#include "bayvalues.h"

namespace cardbay {
namespace {

std::string WithoutComment(const std::string& line) {
  // The mark counts anywhere in the line, so a value cannot contain ';' or '#'.
  size_t mark = line.find_first_of(";#");
  return mark == std::string::npos ? line : line.substr(0, mark);
}

// "socket N" with N a decimal socket number; false for anything else.
bool ParseSocketSection(const std::string& name, uint16_t* socket) {
  const std::string prefix = "socket";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = name.substr(prefix.size());
  // A blank must follow, so "socket3" and "sockets 3" are refused.
  if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t')) return false;
  rest = TrimBlanks(rest);
  // ParseNumber would also take 0x numbers; this keeps to decimal digits.
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return false;
  uint32_t number;
  // With 0xFFFE as the highest number, SocketCount() can add one and still fit 16 bits.
  if (!ParseNumber(rest, 0xFFFE, &number)) return false;
  *socket = static_cast<uint16_t>(number);
  return true;
}

// Finds the rule by exact, case-sensitive name and lets its function parse and store the value;
// message is set only on failure.
template <typename Target>
bool ApplyKey(const std::vector<KeyRule<Target>>& rules, const std::string& section,
              const std::string& key, const std::string& value, const std::string& base,
              Target* target, std::string* message) {
  for (const auto& rule : rules) {
    if (key != rule.name) continue;
    if (!rule.apply(value, base, target)) {
      *message = "bad value '" + value + "' for " + key + ": expected " + rule.expected;
      return false;
    }
    return true;
  }
  *message = "unknown key '" + key + "' in [" + section + "]";
  return false;
}

std::string DefaultImage(const std::string& base, uint16_t socket) {
  std::string path;
  ParsePath("socket" + std::to_string(socket) + ".img", base, &path);
  return path;
}

}  // namespace

bool ParseBayText(const std::string& text, const std::string& baseDirectory, BayConfig* config,
                  BayFault* fault) {
  std::string section;             // name of the current section, "" before the first
  SocketConfig* socket = nullptr;  // the current socket section, if it is one
  std::set<std::string> seenSections;
  std::set<std::string> seenKeys;
  int lineNumber = 0;
  size_t start = 0;
  auto fail = [&](const std::string& message) {
    fault->line = lineNumber;
    fault->message = message;
    return false;
  };

  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimBlanks(WithoutComment(text.substr(start, end - start)));
    // This steps past the end when the last line has no newline, which ends the loop.
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;

    if (line[0] == '[') {
      if (line.back() != ']') return fail("section header without ']'");
      std::string name = TrimBlanks(line.substr(1, line.size() - 2));
      uint16_t number = 0;
      if (name == "services") {
        socket = nullptr;
      } else if (ParseSocketSection(name, &number)) {
        // The name is rebuilt from the number, so [socket 01] and [socket 1] count as duplicates.
        name = "socket " + std::to_string(number);
        socket = &config->sockets[number];
        socket->line = lineNumber;
        // Set before any key of the section is read, so that an image key can replace it.
        socket->image = DefaultImage(baseDirectory, number);
      } else {
        return fail("unknown section [" + name + "]");
      }
      if (!seenSections.insert(name).second) return fail("duplicate section [" + name + "]");
      section = name;
      seenKeys.clear();
      continue;
    }

    size_t equals = line.find('=');
    if (equals == std::string::npos) return fail("expected 'key = value' or '[section]'");
    std::string key = TrimBlanks(line.substr(0, equals));
    std::string value = TrimBlanks(line.substr(equals + 1));
    if (key.empty()) return fail("expected 'key = value' or '[section]'");
    if (section.empty()) return fail("key '" + key + "' before the first section");
    if (!seenKeys.insert(key).second) {
      return fail("duplicate key '" + key + "' in [" + section + "]");
    }
    std::string message;
    bool applied =
        socket ? ApplyKey(SocketKeys(), section, key, value, baseDirectory, socket, &message)
               : ApplyKey(ServicesKeys(), section, key, value, baseDirectory, &config->services,
                          &message);
    if (!applied) return fail(message);
    if (socket) {
      socket->keyLines[key] = lineNumber;
    } else if (key == "trace") {
      config->services.traceLine = lineNumber;
    }
  }
  return true;
}

}  // namespace cardbay
