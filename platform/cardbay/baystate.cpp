/*
 * Turns the persisted state into text and back, one "key = value" per line. Parsing works on a
 * fresh BayState and hands it over only when every line was good. FormatStateText writes what
 * ParseStateText accepts, so a key added to one must be added to the other. The fault gets a line
 * and message here; its file is left to the caller.
 */
#include "baystate.h"

#include "bayvalues.h"

namespace cardbay {
namespace {

const char* OnOff(bool value) {
  return value ? "on" : "off";
}

// "NAME N" with N a number up to max.
bool ParseIndexedKey(const std::string& key, const std::string& name, uint32_t max,
                     uint32_t* index) {
  std::vector<std::string> words = SplitWords(key);
  // "power 3" matches the name power with index 3; a missing or third word makes it fail.
  return words.size() == 2 && words[0] == name && ParseNumber(words[1], max, index);
}

// An empty value gives an empty set, and a letter given twice counts once.
bool ParseUnmounted(const std::string& value, std::set<char>* drives) {
  std::set<char> result;
  for (const std::string& word : SplitWords(value)) {
    char drive;
    if (!ParseDriveLetter(word, &drive)) return false;
    result.insert(drive);
  }
  *drives = result;
  return true;
}

}  // namespace

// ChangeState writes nothing when this finds both states equal, so a new field must be compared
// here too.
bool BayState::operator==(const BayState& other) const {
  return power == other.power && privateFlags == other.privateFlags &&
         ftlSupport == other.ftlSupport && readVerify == other.readVerify &&
         unmounted == other.unmounted;
}

bool ParseStateText(const std::string& text, BayState* state, BayFault* fault) {
  // Keys absent from the text take the defaults of BayState, not what *state held before.
  BayState result;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    size_t comment = line.find_first_of(";#");
    if (comment != std::string::npos) line.resize(comment);
    line = TrimBlanks(line);
    if (line.empty()) continue;

    size_t equals = line.find('=');
    std::string key = TrimBlanks(line.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : TrimBlanks(line.substr(equals + 1));
    uint32_t index;
    bool on = false;
    bool ok = false;
    if (equals == std::string::npos) {
      ok = false;
    } else if (ParseIndexedKey(key, "power", 0xFFFE, &index)) {
      ok = ParseSwitch(value, &on);
      // A repeated index is no fault; the last line wins.
      if (ok) result.power[static_cast<uint16_t>(index)] = on;
    } else if (ParseIndexedKey(key, "private_flag", PRIVATE_FLAG_COUNT - 1, &index)) {
      ok = ParseSwitch(value, &on);
      if (ok) result.privateFlags[index] = on;
    } else if (key == "ftl_support") {
      ok = ParseSwitch(value, &result.ftlSupport);
    } else if (key == "read_verify") {
      ok = ParseSwitch(value, &result.readVerify);
    } else if (key == "unmounted") {
      ok = ParseUnmounted(value, &result.unmounted);
    }
    if (!ok) {
      fault->line = lineNumber;
      fault->message = "malformed state line '" + line + "'";
      return false;
    }
  }
  *state = result;
  return true;
}

std::string FormatStateText(const BayState& state) {
  // The leading ';' makes the parser skip this line.
  std::string text = "; card bay state: what earlier runs changed outside the cards\n";
  for (const auto& [socket, on] : state.power) {
    text += "power " + std::to_string(socket) + " = " + OnOff(on) + "\n";
  }
  for (uint32_t i = 0; i < PRIVATE_FLAG_COUNT; ++i) {
    text += "private_flag " + std::to_string(i) + " = " + OnOff(state.privateFlags[i]) + "\n";
  }
  text += std::string("ftl_support = ") + OnOff(state.ftlSupport) + "\n";
  text += std::string("read_verify = ") + OnOff(state.readVerify) + "\n";
  text += "unmounted =";
  // Drives C and E give "unmounted = C E"; none gives "unmounted =", which parses as an empty set.
  for (char drive : state.unmounted) text += std::string(" ") + drive;
  return text + "\n";
}

}  // namespace cardbay
