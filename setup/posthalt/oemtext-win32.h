#pragma once

#include <string>

namespace posthalt {

// Converts text from the ANSI code page into the OEM code page, the one the command
// interpreter reads batch files in. Fails when a character has no form there: a stand-in
// (a question mark, or a similar letter) would name another file.
bool AnsiToOem(const std::string& ansi, std::string& oem);

}  // namespace posthalt
