// Stands in for the command interpreter in the end-to-end cases run under wine, as the
// cases' shell script does on POSIX: appends its arguments ("/c" and the command, each
// followed by '|') and whether the card could be taken by another program while FORMAT
// runs ("free" or "locked") to format.log, then prints "FORMAT started".
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

const char LOG_FILE[] = "format.log";
const char CARD_IMAGE[] = "socket0.img";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// The command line past the program name, which may be quoted.
const char* AfterProgramName(const char* line) {
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && !IsBlank(*line)) ++line;
  }
  return SkipBlanks(line);
}

// As the interpreter reads its line: the first word is the switch, and all that follows it
// is one command.
std::string LoggedArguments(const char* line) {
  const char* rest = AfterProgramName(line);
  std::string logged;
  if (*rest == '\0') return logged;
  const char* end = rest;
  while (*end != '\0' && !IsBlank(*end)) ++end;
  logged.append(rest, end).append("|");
  const char* command = SkipBlanks(end);
  if (*command != '\0') logged.append(command).append("|");
  return logged;
}

// Another program could take the card when nothing holds a lock on any part of the image.
bool CardIsFree() {
  HANDLE image =
      CreateFileA(CARD_IMAGE, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (image == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole = {};
  const bool gotLock = LockFileEx(image, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                  MAXDWORD, MAXDWORD, &whole) != 0;
  if (gotLock) UnlockFileEx(image, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(image);
  return gotLock;
}

}  // namespace

int main() {
  const std::string entry =
      LoggedArguments(GetCommandLineA()) + "\n" + (CardIsFree() ? "free" : "locked") + "\n";
  std::FILE* log = std::fopen(LOG_FILE, "ab");
  if (log == nullptr) return 1;
  std::fwrite(entry.data(), 1, entry.size(), log);
  std::fclose(log);
  _setmode(_fileno(stdout), _O_BINARY);  // the line end is written as it is
  std::fputs("FORMAT started\r\n", stdout);
  return 0;
}
