/*
 * Converts between names as text and the fixed-width, space-padded name and extension fields of an
 * entry. FillNameFields writes the fields, NameMatches compares them with text in place, and
 * ComponentName joins them with a dot. NameKey and FieldsKey build map keys that agree for a name
 * and for the fields filled from it.
 */
#include "ffs2/entryname.h"

#include "ffs2/directoryentry.h"

namespace ffs2 {

namespace {

constexpr uint8_t SPACE = 0x20;

// The part is the first bytes of the field and either fills it or is followed by a space.
bool PartMatches(const uint8_t* field, uint32_t fieldSize, std::string_view part) {
  if (part.size() > fieldSize) return false;
  for (size_t i = 0; i < part.size(); ++i)
    if (field[i] != static_cast<uint8_t>(part[i])) return false;
  // Without this test a prefix would match: "AB" fits a field holding "AB" and padding, but not
  // one holding "ABC".
  return part.size() == fieldSize || field[part.size()] == SPACE;
}

void FillField(std::string_view part, uint8_t* field, uint32_t fieldSize) {
  for (uint32_t i = 0; i < fieldSize; ++i)
    field[i] = i < part.size() ? static_cast<uint8_t>(part[i]) : SPACE;
}

bool TrimmedAway(uint8_t byte) {
  return byte <= SPACE || byte == ',';
}

std::string TrimmedField(const uint8_t* field, uint32_t fieldSize) {
  // Trims from the end only, so spaces inside a name stay; a blank field gives an empty string.
  uint32_t length = fieldSize;
  while (length > 0 && TrimmedAway(field[length - 1])) --length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

}  // namespace

bool NameMatches(const uint8_t* nameField, const uint8_t* extensionField, std::string_view name,
                 std::string_view extension) {
  return PartMatches(nameField, NAME_BYTES, name) &&
         PartMatches(extensionField, EXTENSION_BYTES, extension);
}

std::string NameKey(std::string_view name, std::string_view extension) {
  // Cutting at the first space drops the padding; without a space, find gives npos and the whole
  // part stays.
  name = name.substr(0, name.find(' '));
  extension = extension.substr(0, extension.find(' '));
  // The name's length first keeps the two parts apart.
  std::string key(1, static_cast<char>(name.size()));
  // "AB" with "C" gives byte 2 and "ABC"; "A" with "BC" gives byte 1 and "ABC".
  key.append(name);
  key.append(extension);
  return key;
}

std::string FieldsKey(const uint8_t* nameField, const uint8_t* extensionField) {
  return NameKey(std::string_view(reinterpret_cast<const char*>(nameField), NAME_BYTES),
                 std::string_view(reinterpret_cast<const char*>(extensionField), EXTENSION_BYTES));
}

bool FillNameFields(std::string_view name, std::string_view extension, uint8_t* nameField,
                    uint8_t* extensionField) {
  // Both lengths are checked before either field is touched, so a refusal changes nothing.
  if (name.size() > NAME_BYTES || extension.size() > EXTENSION_BYTES) return false;
  FillField(name, nameField, NAME_BYTES);
  FillField(extension, extensionField, EXTENSION_BYTES);
  return true;
}

std::string ComponentName(const uint8_t* nameField, const uint8_t* extensionField) {
  std::string component = TrimmedField(nameField, NAME_BYTES);
  const std::string extension = TrimmedField(extensionField, EXTENSION_BYTES);
  if (!extension.empty()) component += "." + extension;
  return component;
}

}  // namespace ffs2
