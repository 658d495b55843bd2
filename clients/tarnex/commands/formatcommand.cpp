/*
 * Two string helpers without shared state: one decides from the /FS name whether FORMAT is wanted,
 * the other builds its command line.
 */
#include "commands/formatcommand.h"

#include <cstdio>

namespace {

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NamesNoFileSystem(const char* fileSystem) {
  const char NONE[] = "NONE";
  // A missing name does not switch FORMAT off.
  if (fileSystem == nullptr) return false;
  size_t i = 0;
  for (; NONE[i] != '\0'; ++i) {
    if (UpperCase(fileSystem[i]) != NONE[i]) return false;
  }
  return fileSystem[i] == '\0';
}

std::string FormatCommandLine(uint8_t drive) {
  char line[16];
  std::snprintf(line, sizeof line, "%s %c:", "FORMAT", static_cast<char>('A' + drive - 1));
  return line;
}
