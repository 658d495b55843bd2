// How one argument splits into an option code and a value.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "frontend/optionsyntax.h"

namespace {

// Checks how one argument is split into an option code, a flag for a value and the place where the
// value begins. Rows of SplitCase go through SplitOption in the parameterised test, which compares
// the code, the flag and, where the row gives one, the text left at the cursor. Two plain tests
// then call MatchHelp and ReadOptionChar directly, mainly to pin how far each moves the caller's
// cursor.
struct SplitCase {
  const char* arg;
  // A two-character name packs its upper-cased characters high byte first: "-es=c" gives 'E' 0x45
  // and 'S' 0x53, so 0x4553. A one-character name is just that character, and 0 means the argument
  // was refused.
  OptionCode code;
  // Set by the ':' or '=' itself, not by text after it: "/ES:" gives 1 with an empty value, "/ES"
  // gives 0.
  uint16_t valuePresent;
  const char* value;  // where the argument pointer is left; null: not checked (code 0)
};

// GoogleTest prints a failing parameter through this operator, so the report shows the argument
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  return out << '"' << c.arg << '"';
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesCodeAndValue) {
  const SplitCase& c = GetParam();
  const char* cursor = c.arg;
  // 7 is neither valid result, so a call that leaves the flag unwritten fails, for refused
  // arguments too.
  uint16_t valuePresent = 7;
  OptionCode code = SplitOption(cursor, &valuePresent);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(valuePresent, c.valuePresent);
  if (c.value != nullptr) {
    EXPECT_STREQ(cursor, c.value);
  }
}

// Apart from the help words, a name needs a prefix and has one or two characters, so "ES:1" and
// "/ABC" are refused. A blank ends the name but stays in the remaining text, as in "/Y x".
INSTANTIATE_TEST_SUITE_P(
    Syntax, SplitTest,
    ::testing::Values(SplitCase{"/ES:1", 0x4553, 1, "1"}, SplitCase{"-es=c", 0x4553, 1, "c"},
                      SplitCase{"/TL:0,3", 0x544C, 1, "0,3"}, SplitCase{"/ES", 0x4553, 0, ""},
                      SplitCase{"/ES:", 0x4553, 1, ""}, SplitCase{"/E", 'E', 0, ""},
                      SplitCase{"/e:1", 'E', 1, "1"}, SplitCase{"/A=0x10", 'A', 1, "0x10"},
                      SplitCase{"/Y x", 'Y', 0, " x"}, SplitCase{"/ES\t1", 0x4553, 0, "\t1"},
                      SplitCase{"/+1:x", 0x2B31, 1, "x"}, SplitCase{"/-:x", '-', 1, "x"},
                      SplitCase{"/9Z=q", 0x395A, 1, "q"},
                      // Help words, with or without a prefix.
                      SplitCase{"/?", 'H', 0, ""}, SplitCase{"?", 'H', 0, ""},
                      SplitCase{"help", 'H', 0, ""}, SplitCase{"/HeLp", 'H', 0, ""},
                      SplitCase{"-hel", 'H', 0, ""}, SplitCase{"/HE", 'H', 0, ""},
                      SplitCase{"H", 'H', 0, ""}, SplitCase{"/help more", 'H', 0, " more"},
                      SplitCase{"/H:x", 'H', 1, "x"}, SplitCase{"/?x", 0, 0, nullptr},
                      SplitCase{"/HELPME", 0, 0, nullptr}, SplitCase{"helpme", 0, 0, nullptr},
                      // The long help option, spelled exactly; --version is no table option.
                      SplitCase{"--help", 'H', 0, ""}, SplitCase{"--HELP", 0, 0, nullptr},
                      SplitCase{"--help:x", 0, 0, nullptr}, SplitCase{"--he", 0, 0, nullptr},
                      SplitCase{"--version", 0, 0, nullptr},
                      // Not options.
                      SplitCase{"foo", 0, 0, nullptr}, SplitCase{"ES:1", 0, 0, nullptr},
                      SplitCase{"", 0, 0, nullptr}, SplitCase{"/", 0, 0, nullptr},
                      SplitCase{"/:1", 0, 0, nullptr}, SplitCase{"/ABC", 0, 0, nullptr},
                      SplitCase{"/ABC:1", 0, 0, nullptr}, SplitCase{"/A!:1", 0, 0, nullptr},
                      SplitCase{"/A.", 0, 0, nullptr}, SplitCase{"/\xC4S:1", 0, 0, nullptr}));

TEST(SyntaxTest, MatchHelpLeavesTheCursorWhenItFails) {
  const char* text = "HELPME";
  const char* cursor = text;
  EXPECT_EQ(MatchHelp(cursor), 0);
  // This compares the pointers, not the characters, so any movement of the cursor fails.
  EXPECT_EQ(cursor, text);
}

TEST(SyntaxTest, ReadOptionCharReportsHowTheNameGoesOn) {
  struct Step {
    const char* text;
    char result;
    uint16_t valuePresent;
    uint16_t nameEnded;
    // Counts the name character and a separator if one follows: "s:1" moves by 2, "sx" by 1, and
    // the refused "*" by 0.
    int advance;
  };
  const Step steps[] = {
      {"s:1", 'S', 1, 1, 2}, {"s=1", 'S', 1, 1, 2}, {"s", 'S', 0, 1, 1},
      {"s 1", 'S', 0, 1, 1}, {"sx", 'S', 0, 0, 1},  {"*", 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    const char* cursor = s.text;
    uint16_t valuePresent = 0;
    uint16_t nameEnded = 9;
    EXPECT_EQ(ReadOptionChar(cursor, &valuePresent, &nameEnded), s.result) << s.text;
    EXPECT_EQ(valuePresent, s.valuePresent) << s.text;
    EXPECT_EQ(nameEnded, s.nameEnded) << s.text;
    EXPECT_EQ(cursor - s.text, s.advance) << s.text;
  }
}

}  // namespace
