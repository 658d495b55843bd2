// The number, ON/OFF and target parsers on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "cardaccess/onoffword.h"
#include "frontend/optionvalues.h"
#include "parsefixture.h"

namespace {

// Checks the parsers that turn option values into numbers, ON/OFF flags and targets. NumberCase
// rows exercise ParseNumber with an ok flag, which reports a bad number to the caller. The
// ValueFixture tests cover the other way of failing, where the parser prints a usage error and
// ends the run by throwing RunEnded; they compare both the status and the captured text.
struct NumberCase {
  const char* text;
  bool withEnd;
  uint16_t ok;
  uint32_t value;  // checked only when ok
  // On success this is past the comma, or at the end of the text: "12,on" gives 3 and "12" gives
  // 2. On failure it is the character that could not be taken: 1 for "1x", and 9 for
  // "4294967296,on", whose tenth digit overflows 32 bits.
  int endOffset;   // where *end is left; checked only with an end pointer
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
  return out << '"' << c.text << '"' << (c.withEnd ? " with end" : "");
}

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsOrRefuses) {
  const NumberCase& c = GetParam();
  const char* end = nullptr;
  // Starts at a value that is neither 0 nor 1, so the parser has to write the flag.
  uint16_t ok = 7;
  uint32_t value = ParseNumber(c.text, c.withEnd ? &end : nullptr, &ok);
  EXPECT_EQ(ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(value, c.value);
  }
  if (c.withEnd) {
    EXPECT_EQ(end - c.text, c.endOffset);
  }
}

// The limit is on the value, not on the digit count: sixteen hex digits pass when the leading ones
// are zero, while 4294967296 is one too many. A bare "0x" reads as 0, yet "0x,3" is refused
// because the comma must follow a digit.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTest,
    ::testing::Values(NumberCase{"0", false, 1, 0, 0}, NumberCase{"12", false, 1, 12, 0},
                      NumberCase{"0x", false, 1, 0, 0}, NumberCase{"0x1f", false, 1, 31, 0},
                      NumberCase{"0X1F", false, 1, 31, 0}, NumberCase{"007", false, 1, 7, 0},
                      NumberCase{"4294967295", false, 1, 0xFFFFFFFF, 0},
                      NumberCase{"0xFFFFFFFF", false, 1, 0xFFFFFFFF, 0},
                      NumberCase{"0x00000000FFFFFFFF", false, 1, 0xFFFFFFFF, 0},
                      NumberCase{"4294967296", false, 0, 0, 0},
                      NumberCase{"42949672950", false, 0, 0, 0},
                      NumberCase{"0x100000000", false, 0, 0, 0}, NumberCase{"", false, 0, 0, 0},
                      NumberCase{"1F", false, 0, 0, 0}, NumberCase{"-1", false, 0, 0, 0},
                      NumberCase{"+1", false, 0, 0, 0}, NumberCase{" 1", false, 0, 0, 0},
                      NumberCase{"1 ", false, 0, 0, 0}, NumberCase{"12,", false, 0, 0, 0},
                      // With an end pointer a comma after a digit ends the number.
                      NumberCase{"12,on", true, 1, 12, 3}, NumberCase{"12,", true, 1, 12, 3},
                      NumberCase{"12", true, 1, 12, 2}, NumberCase{"0x1f,x", true, 1, 31, 5},
                      NumberCase{",3", true, 0, 0, 0}, NumberCase{"0x,3", true, 0, 0, 2},
                      NumberCase{"1x", true, 0, 0, 1}, NumberCase{"4294967296,on", true, 0, 0, 9}));

TEST(ValuesTest, NullTextIsNotANumber) {
  uint16_t ok = 7;
  ParseNumber(nullptr, nullptr, &ok);
  EXPECT_EQ(ok, 0);
}

using ValueFixture = ParseFixture;

// With no flag to report through, a bad number ends the run with status 12. The message quotes the
// text from its start, including the part after the comma.
TEST_F(ValueFixture, NumberWithoutOkFlagEndsTheRunWithTheWholeText) {
  try {
    ParseNumber("12x,3", nullptr, nullptr);
    // Reached only if the parser returns, which would otherwise skip the status check unnoticed.
    ADD_FAILURE() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 12);
  }
  EXPECT_EQ(capture_.Text(), BadNumber("12x,3"));
}

TEST_F(ValueFixture, OnOffInAnyCase) {
  EXPECT_EQ(ParseOnOff("on"), 1);
  EXPECT_EQ(ParseOnOff("oN"), 1);
  EXPECT_EQ(ParseOnOff("OFF"), 0);
  EXPECT_EQ(ParseOnOff("Off"), 0);
  // Accepted words print nothing.
  EXPECT_EQ(capture_.Raw(), "");
  const char* refused[] = {"", "o", "of", "offf", "on ", "1", "yes"};
  for (const char* text : refused) {
    // Drops the message of the previous word, so the comparison below sees only this one.
    capture_.Clear();
    try {
      ParseOnOff(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, 13);
    }
    EXPECT_EQ(capture_.Text(), BadOnOff(text));
  }
}

// A letter in either case becomes 0x8000 plus its place in the alphabet, so "C" is 0x8002 and "z"
// is 0x8000 + 25 = 0x8019. Numbers stay as they are, tested up to 0x7FFF, just below the letter
// range.
TEST_F(ValueFixture, TargetLettersAndSockets) {
  struct Case {
    std::string text;
    uint16_t target;
    std::string after;
  };
  const Case cases[] = {
      {"a", 0x8000, "A"}, {"C", 0x8002, "C"},           {"z", 0x8019, "Z"},        {"0", 0, "0"},
      {"9", 9, "9"},      {"0x7fff", 0x7FFF, "0x7fff"}, {"32767", 0x7FFF, "32767"}};
  // Copied on purpose: ParseTarget upper-cases a letter in place through data(), and the table is
  // const.
  for (Case c : cases) {
    EXPECT_EQ(ParseTarget(c.text.data()), c.target) << c.text;
    EXPECT_EQ(c.text, c.after);
  }
}

}  // namespace
