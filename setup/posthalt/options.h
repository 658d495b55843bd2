#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posthalt {

// What the installer told us on the command line.
struct PosthaltOptions {
  std::string path;       // piece of the installer's image path (/p:)
  std::string title;      // title of the installer's window (/w:)
  int32_t waitCount = 1;  // number of 100 ms pauses granted to the window (/t:)
};

// Reads a decimal number the way the C library's atoi does (leading blanks, one sign, digits
// up to the first non-digit, no digits gives 0), but saturates instead of overflowing.
int32_t ReadWaitCount(const std::string& text);

// Fills the options from the arguments after the program name, left to right. Only
// "/x:value" and "-x:value" with a lower-case known letter count; everything else is ignored.
PosthaltOptions ParseOptions(const std::vector<std::string>& arguments);

}  // namespace posthalt
