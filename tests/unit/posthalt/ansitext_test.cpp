#include "posthalt/ansitext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "printable.h"

namespace posthalt {
namespace {

// Lead bytes of a typical two-byte code page; its trail bytes include the range of the
// ASCII letters.
bool TwoByteLead(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0;
}

struct LowerCase {
  std::string text;
  LeadBytePredicate isLeadByte;
  std::string expected;
};

void PrintTo(const LowerCase& c, std::ostream* os) {
  *os << "[" << Printable(c.text) << "]" << (c.isLeadByte != nullptr ? " two-byte" : "");
}

class LowerAnsiTest : public ::testing::TestWithParam<LowerCase> {};

TEST_P(LowerAnsiTest, LowersAsciiLettersOnly) {
  EXPECT_EQ(LowerAnsi(GetParam().text, GetParam().isLeadByte), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LowerAnsiTest,
    ::testing::Values(LowerCase{"C:\\Temp\\SETUP.EXE", nullptr, "c:\\temp\\setup.exe"},
                      LowerCase{"already lower 123 @[`{", nullptr, "already lower 123 @[`{"},
                      LowerCase{"AZaz", nullptr, "azaz"}, LowerCase{"", nullptr, ""},
                      // Bytes above 0x7F are left as they are.
                      LowerCase{"\xC9T\xC9", nullptr, "\xC9t\xC9"},
                      // The trail byte 'A' (0x41) of a two-byte character is not a letter.
                      LowerCase{"\x83\x41Z", &TwoByteLead, "\x83\x41z"},
                      LowerCase{"\x83\x41Z", nullptr, "\x83\x61z"},
                      // A lead byte at the very end stands alone.
                      LowerCase{"AB\x83", &TwoByteLead, "ab\x83"}));

struct ContainsCase {
  const char* name;
  std::string text;
  std::string part;
  LeadBytePredicate isLeadByte;
  bool expected;
};

void PrintTo(const ContainsCase& c, std::ostream* os) {
  *os << c.name;
}

class ContainsAnsiTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsAnsiTest, FindsWholeCharacters) {
  const ContainsCase& c = GetParam();
  EXPECT_EQ(ContainsAnsi(c.text, c.part, c.isLeadByte), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ContainsAnsiTest,
    ::testing::Values(
        ContainsCase{"Middle", "c:\\temp\\setup.exe", "setup", nullptr, true},
        ContainsCase{"Start", "c:\\temp\\setup.exe", "c:\\", nullptr, true},
        ContainsCase{"End", "c:\\temp\\setup.exe", ".exe", nullptr, true},
        ContainsCase{"Whole", "setup", "setup", nullptr, true},
        ContainsCase{"Absent", "c:\\temp\\setup.exe", "install", nullptr, false},
        ContainsCase{"CaseMatters", "c:\\temp\\setup.exe", "SETUP", nullptr, false},
        ContainsCase{"LongerThanText", "set", "setup", nullptr, false},
        ContainsCase{"EmptyPart", "abc", "", nullptr, true},
        ContainsCase{"EmptyText", "", "a", nullptr, false},
        // The trail byte 'a' of a two-byte character does not match a single 'a'.
        ContainsCase{"TrailByteIsNoLetter",
                     "\x83"
                     "a",
                     "a", &TwoByteLead, false},
        ContainsCase{"SingleByteReadsTrailAsLetter",
                     "\x83"
                     "a",
                     "a", nullptr, true},
        // A match may not begin on a trail byte, nor end on a lead byte.
        ContainsCase{"NotFromTrailByte",
                     "\x83\x83"
                     "b",
                     "\x83"
                     "b",
                     &TwoByteLead, false},
        ContainsCase{"NotEndingOnLead", "x\x83\x41", "x\x83", &TwoByteLead, false},
        ContainsCase{"WholeTwoByteCharacter", "x\x83\x41y", "\x83\x41", &TwoByteLead, true},
        ContainsCase{"AfterTwoByteCharacter", "\x83\x41setup", "setup", &TwoByteLead, true},
        ContainsCase{"LaterAlignedMatch",
                     "\x83"
                     "ab"
                     "a",
                     "a", &TwoByteLead, true}));

TEST(ImagePathMatch, LowerCasedPartOfLowerCasedPathMatches) {
  // The way the restart program compares: both sides lower-cased.
  const std::string path = LowerAnsi("Setup", nullptr);
  EXPECT_TRUE(ContainsAnsi(LowerAnsi("C:\\Temp\\SETUP.EXE", nullptr), path, nullptr));
  EXPECT_FALSE(ContainsAnsi(LowerAnsi("C:\\Temp\\INSTALL.EXE", nullptr), path, nullptr));
}

}  // namespace
}  // namespace posthalt
