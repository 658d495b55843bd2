// Whole text files of the bay: the bay file, the state file, the trace.
#pragma once

#include <string>

namespace cardbay {

// False with the reason in *error when the file cannot be read.
bool ReadTextFile(const std::string& path, std::string* text, std::string* error);
// Replaces the file in one step (a new file renamed over the old), so that a reader never
// sees half of it.
bool ReplaceTextFile(const std::string& path, const std::string& text);
// Appends text; each call is one write, so lines of several processes do not mix.
bool AppendTextFile(const std::string& path, const std::string& text);

}  // namespace cardbay
