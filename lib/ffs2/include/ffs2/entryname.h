// Names of directory entries: eight name bytes and three extension bytes, upper case,
// filled with spaces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ffs2 {

// Whether a request's name and extension parts name the stored fields. Byte for byte and
// case-sensitive: requests are upper-cased before they get here.
bool NameMatches(const uint8_t* nameField, const uint8_t* extensionField, std::string_view name,
                 std::string_view extension);

// The parts up to their first space. A request and the fields it names have the same key,
// so fields found under a request's key are all that can match it.
std::string NameKey(std::string_view name, std::string_view extension);
std::string FieldsKey(const uint8_t* nameField, const uint8_t* extensionField);

// Writes the parts from the left and fills with spaces; false (fields untouched) when a
// part does not fit its field.
bool FillNameFields(std::string_view name, std::string_view extension, uint8_t* nameField,
                    uint8_t* extensionField);

// The stored name as a path component: each field without its trailing spaces, control
// bytes and commas, joined with "." when the extension is not empty.
std::string ComponentName(const uint8_t* nameField, const uint8_t* extensionField);

}  // namespace ffs2
