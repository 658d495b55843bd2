// The two long options a Linux user expects of any program, beside the table's own.
#include "frontend/longoptions.h"

#include <cstring>

// Spelled exactly: the table's own options are the ones that take any case.
bool IsLongHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0;
}

bool IsLongVersion(const char* arg) {
  return std::strcmp(arg, "--version") == 0;
}

bool AsksForVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsLongVersion(argv[i])) return true;
  }
  return false;
}
