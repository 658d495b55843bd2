#pragma once

#include <string>

namespace posthalt {

// Trims white space at both ends; a value that then starts with a double quote loses its
// first and its last character, whatever the last one is.
std::string Unquote(const std::string& value);

}  // namespace posthalt
