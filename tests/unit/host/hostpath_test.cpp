// Which names taken from a card may become one component of a host path.
#include <string>

#include <gtest/gtest.h>

#include "host/hostpath.h"

namespace {

// Runs tables of names through host::IsPlainFileName and host::IsWindowsReservedName, then checks
// that the first refuses reserved names only where the path separator is a backslash.
struct NameCase {
  std::string name;
  bool expected;
};

TEST(HostPath, PlainFileNamesOnEveryHost) {
  // Backslash and colon are refused on POSIX too, while UTF-8 bytes pass. The literal with \x1F is
  // split because "b" is a hex digit and would join the escape.
  const NameCase cases[] = {
      {"FILE.TXT", true},
      {"a", true},
      {"a b", true},
      {"x.y.z", true},
      {".profile", true},
      {"r\xC3\xA9sum\xC3\xA9", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {"a\\b", false},
      {"..\\EVIL", false},
      {"C:EVIL", false},
      {"a:", false},
      {"\x01", false},
      {"a\x1F"
       "b",
       false},
      {"a\tb", false},
      {"a\x7F", false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(host::IsPlainFileName(c.name), c.expected) << c.name;
}

TEST(HostPath, WindowsReservedNames) {
  // The part before the first dot decides, less trailing spaces: "nul.tar.gz" and "CON .txt" are
  // reserved, "a.CON" is not. COM takes one digit from 1 to 9, so COM0 and COM10 are ordinary
  // names.
  const NameCase cases[] = {
      {"CON", true},          {"con", true},   {"Con.txt", true},    {"PRN", true},
      {"AUX.c", true},        {"NUL", true},   {"nul.tar.gz", true}, {"COM1", true},
      {"com9.log", true},     {"LPT1", true},  {"lpt9", true},       {"CON .txt", true},
      {"name.", true},        {"name ", true}, {"...", true},        {"CONS", false},
      {"CONSOLE.TXT", false}, {"COM0", false}, {"COM10", false},     {"LPT", false},
      {"XCON", false},        {"NULL", false}, {"a.CON", false},     {"AUXILIARY", false},
      {"normal.txt", false},  {"", false},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(host::IsWindowsReservedName(c.name), c.expected) << c.name;
}

TEST(HostPath, ReservedNamesAreRefusedOnWindowsOnly) {
  const bool windows = host::PathSeparator() == '\\';
  for (const char* name : {"CON", "lpt1.txt", "name.", "name "})
    EXPECT_EQ(host::IsPlainFileName(name), !windows) << name;
}

}  // namespace
