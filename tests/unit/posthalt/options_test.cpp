/*
 * Checks how command line arguments become a path, a title and a wait count, and how the wait
 * number itself is read. Both parts are table-driven: one table pairs number texts with counts,
 * the other pairs whole argument lists with the options they must give. Arguments that do not have
 * the form of a known option are skipped without an error, leaving the defaults or earlier values
 * in place.
 */
#include "posthalt/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "printable.h"

namespace posthalt {
namespace {

struct WaitCountCase {
  const char* text;
  int32_t expected;
};

// Control characters are escaped, so the case with a tab shows as [\x09 4] in a failure message.
void PrintTo(const WaitCountCase& c, std::ostream* os) {
  *os << "[" << Printable(c.text) << "]";
}

// Two tables feed this one fixture, so their instantiation names, Numbers and Saturation, must
// differ.
class ReadWaitCountTest : public ::testing::TestWithParam<WaitCountCase> {};

TEST_P(ReadWaitCountTest, ReadsLikeAtoi) {
  EXPECT_EQ(ReadWaitCount(GetParam().text), GetParam().expected);
}

// Reading skips leading blanks, takes at most one sign and stops at the first character that is no
// digit: "12abc" gives 12, "0x10" stops at the x and gives 0, and "+-5" has no digit after its
// sign, so it gives 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadWaitCountTest,
    ::testing::Values(WaitCountCase{"5", 5}, WaitCountCase{"30", 30}, WaitCountCase{"0", 0},
                      WaitCountCase{"-3", -3}, WaitCountCase{"+7", 7}, WaitCountCase{"  12", 12},
                      WaitCountCase{"\t 4", 4}, WaitCountCase{"12abc", 12}, WaitCountCase{"3.9", 3},
                      WaitCountCase{"1 2", 1}, WaitCountCase{"", 0}, WaitCountCase{"abc", 0},
                      WaitCountCase{"-", 0}, WaitCountCase{"+-5", 0}, WaitCountCase{"- 5", 0},
                      WaitCountCase{"5 ", 5}, WaitCountCase{"007", 7}, WaitCountCase{"0x10", 0}));

// Out of range numbers stay at the end of the range instead of wrapping to another count.
INSTANTIATE_TEST_SUITE_P(
    Saturation, ReadWaitCountTest,
    ::testing::Values(WaitCountCase{"2147483647", std::numeric_limits<int32_t>::max()},
                      WaitCountCase{"2147483648", std::numeric_limits<int32_t>::max()},
                      WaitCountCase{"4294967297", std::numeric_limits<int32_t>::max()},
                      WaitCountCase{"99999999999999999999999999",
                                    std::numeric_limits<int32_t>::max()},
                      WaitCountCase{"-2147483648", std::numeric_limits<int32_t>::min()},
                      WaitCountCase{"-2147483649", std::numeric_limits<int32_t>::min()},
                      WaitCountCase{"-99999999999999999999", std::numeric_limits<int32_t>::min()}));

struct ParseCase {
  const char* name;
  // Holds no program name: the first entry is already read as an option.
  std::vector<std::string> arguments;
  std::string path;
  std::string title;
  int32_t waitCount;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseOptionsTest : public ::testing::TestWithParam<ParseCase> {};

// All three fields are compared in every case, so a case about one option also proves that the
// others are untouched.
TEST_P(ParseOptionsTest, FillsOptions) {
  const ParseCase& c = GetParam();
  const PosthaltOptions options = ParseOptions(c.arguments);
  EXPECT_EQ(options.path, c.path);
  EXPECT_EQ(options.title, c.title);
  EXPECT_EQ(options.waitCount, c.waitCount);
}

// Path and title start empty and the count starts at 1, so a result of 0 shows that the option was
// taken: "/t:" has an empty value, which reads as 0. Path and title values are trimmed and
// unquoted, but the count is not, so in /t:"5" reading stops at the quote and gives 0. The value
// is all that follows the first colon, which is why "/w:a:b/c" gives "a:b/c".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, "", "", 1},
        ParseCase{"SlashOptions", {"/p:setup", "/w:My Setup", "/t:5"}, "setup", "My Setup", 5},
        ParseCase{"DashOptions", {"-p:setup", "-w:Install", "-t:20"}, "setup", "Install", 20},
        ParseCase{"AnyOrder", {"/t:3", "/w:Title", "/p:inst"}, "inst", "Title", 3},
        ParseCase{"LaterReplacesEarlier",
                  {"/p:first", "/w:One", "/t:2", "/p:second", "-w:Two", "-t:9"},
                  "second",
                  "Two",
                  9},
        ParseCase{"EmptyValueReplacesEarlier", {"/p:first", "/w:One", "/p:", "/w:"}, "", "", 1},
        ParseCase{"EmptyWaitValueReadsZero", {"/t:"}, "", "", 0},
        ParseCase{"UpperCaseLettersIgnored", {"/P:setup", "/W:Title", "/T:9"}, "", "", 1},
        ParseCase{"UpperCaseDoesNotReplace", {"/p:setup", "/P:other"}, "setup", "", 1},
        ParseCase{"UnknownLettersIgnored", {"/x:1", "/q:setup", "-a:b", "/1:2"}, "", "", 1},
        ParseCase{
            "WithoutColonIgnored", {"/psetup", "/wTitle", "/t5", "/p", "/w", "-t"}, "", "", 1},
        ParseCase{"TooShortIgnored", {"/", "-", "", ":"}, "", "", 1},
        ParseCase{
            "NonOptionsIgnored", {"setup", "p:setup", "\\p:setup", "+p:x", "w:Title"}, "", "", 1},
        ParseCase{"ValueMayHoldColonsAndSlashes",
                  {"/p:C:\\Temp\\SETUP.EXE", "/w:a:b/c"},
                  "C:\\Temp\\SETUP.EXE",
                  "a:b/c",
                  1},
        ParseCase{"ValuesAreUnquoted",
                  {"/p:  \"setup dir\"  ", "/w:\"My Setup\""},
                  "setup dir",
                  "My Setup",
                  1},
        ParseCase{"LoneQuoteBecomesEmpty", {"/w:\"", "/p:\""}, "", "", 1},
        ParseCase{"BlankValuesBecomeEmpty", {"/w:   ", "/p:\t"}, "", "", 1},
        ParseCase{"WaitNotUnquoted", {"/t:\"5\""}, "", "", 0},
        ParseCase{"NegativeWait", {"/t:-4"}, "", "", -4},
        ParseCase{"LowerCaseIsKept", {"/p:SeTuP"}, "SeTuP", "", 1}));

}  // namespace
}  // namespace posthalt
