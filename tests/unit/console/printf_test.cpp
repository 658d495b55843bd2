// The formatted-print engine, case by case: every conversion, flags, widths that also cut
// numbers, precisions, sizes and format errors.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/outputstream.h"
#include "scriptedconsole.h"

namespace {

// Runs formats through the print engine on a ScriptedConsole and compares the recorded output with
// the text expected. Most tests are tables of PrintCase: ExpectAll hands each row to Printed,
// which prints it on a console of its own, so no row depends on an earlier one. The last tests
// call Print directly and use HookRecorder to check when the engine calls its hooks and what a
// refusal skips.
const uint16_t WIDE_AB[] = {'A', 'B', 0};
const uint16_t WIDE_ACCENT[] = {'h', 0xE9, 0};
const uint16_t WIDE_ABCD[] = {'A', 'B', 'C', 'D'};  // counted, not terminated
// The first number is a length in bytes, so 6 gives three 16-bit characters and leaves the D out.
const CountedText COUNTED_ABC{6, 16, WIDE_ABCD};
// Five bytes hold two whole characters; the odd byte is dropped.
const CountedText COUNTED_ODD{5, 16, WIDE_ABCD};
const CountedText COUNTED_EMPTY{0, 0, nullptr};
// Typed null pointers, so that a case passes a null record or a null text rather than a bare
// nullptr.
const CountedText* const NO_RECORD = nullptr;
const char* const NO_TEXT = nullptr;

struct PrintCase {
  const char* format;
  std::vector<PrintArg> args;
  std::string expected;
};

std::string Printed(const PrintCase& c) {
  ScriptedConsole out;
  out.Printf(c.format, PrintArgs(c.args.data(), c.args.size()));
  return out.Raw();
}

void ExpectAll(const std::vector<PrintCase>& cases) {
  for (const PrintCase& c : cases) {
    EXPECT_EQ(Printed(c), c.expected) << "format \"" << c.format << "\"";
  }
}

// A number too long for its width loses its leading digits: 0x12345 under %04X keeps 2345. That is
// how -1, which is FFFFFFFF in 32 bits, prints as FF under %02X.
TEST(Printf, WidthIsMinimumAndMaximumOfDigits) {
  ExpectAll({
      {"%04X", {0x12345}, "2345"},
      {"%08lX", {31}, "0000001F"},
      {"%02X", {5}, "05"},
      {"%02X", {0x1234}, "34"},
      {"%2d", {100}, "00"},
      {"%02X", {-1}, "FF"},  // a sign-extended byte
      {"%3d%%", {100}, "100%"},
      {"%2d", {3}, " 3"},
      {"%-3d|", {7}, "7  |"},
      {"%-05d|", {42}, "42   |"},  // '-' is the flag; the 0 belongs to the width
      {"%3d", {0}, "  0"},
      {"%03d", {0}, "000"},
      {"%1u", {987}, "7"},
      {"%8X", {0xABC}, "     ABC"},
  });
}

// The sign counts when filling but not when cutting. Under %05d, -42 takes three places and gets
// two zeros before the sign; under %3d, -1234 keeps the digits 234 and then gets its sign, four
// characters in all.
TEST(Printf, SignedNumbersPutTheFillBeforeTheSign) {
  ExpectAll({
      {"%d", {-5}, "-5"},
      {"%i", {-3}, "-3"},
      {"%05d", {-42}, "00-42"},
      {"%5d", {-42}, "  -42"},
      {"%-5d|", {-42}, "-42  |"},
      {"%3d", {-1234}, "-234"},
      {"%d", {0}, "0"},
      {"%d", {0x80000000u}, "-2147483648"},
      {"%d", {2147483647}, "2147483647"},
  });
}

TEST(Printf, HexadecimalIsAlwaysUpperCase) {
  ExpectAll({
      {"%x", {255}, "FF"},
      {"%X", {0xDEADBEEFu}, "DEADBEEF"},
      {"%x", {0}, "0"},
      {"%u", {-1}, "4294967295"},
  });
}

// The size is applied before the sign is read: %hd keeps the low 16 bits of 0x1FFFF, FFFF, which
// is -1. L, F and N are accepted and leave small values as they are.
TEST(Printf, SizesSelectTheArgumentWidth) {
  ExpectAll({
      {"%hd", {0x1FFFF}, "-1"},
      {"%hu", {0x1FFFF}, "65535"},
      {"%hX", {0x12345}, "2345"},
      {"%lX", {0x123456789LL}, "23456789"},  // 32 bits unless l64
      {"%ld", {-7}, "-7"},
      {"%Lu|%Fu|%Nu", {1, 2, 3}, "1|2|3"},
      {"%l64d", {-1234567890123LL}, "-1234567890123"},
      {"%l64u", {-1LL}, "18446744073709551615"},
      {"%l64X", {0x123456789ABCDEF0LL}, "123456789ABCDEF0"},
      {"%l64d", {INT64_MIN}, "-9223372036854775808"},
      {"%04l64X", {0x123456789ABCDEF0LL}, "DEF0"},
  });
}

// Only the low byte is printed, so 0x141 gives 0x41, the letter A. Unlike %s, %c fills with zeros
// when the flag asks for it.
TEST(Printf, CharacterIsTheLowByteInAField) {
  ExpectAll({
      {"%c", {0x141}, "A"},
      {"%c%c", {'o', 'k'}, "ok"},
      {"%5c", {'x'}, "    x"},
      {"%05c", {'x'}, "0000x"},
      {"%-3c|", {'x'}, "x  |"},
  });
}

// For text the width is only a minimum; the precision alone cuts, and it does so before the field
// is filled.
TEST(Printf, TextFieldsOfPrintField) {
  ExpectAll({
      {"%s", {""}, ""},
      {"%s", {"abc"}, "abc"},
      {"%5s", {"ab"}, "   ab"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%5.2s", {"abcdef"}, "   ab"},
      {"%-5.2s|", {"abcdef"}, "ab   |"},
      {"%05s", {"ab"}, "   ab"},  // the '0' flag has no effect on %s
      {"%.0s", {"abc"}, "abc"},   // precision 0 is the whole text
      {"%2s", {"abcdef"}, "abcdef"},
      {"%.9s", {"abc"}, "abc"},
      {"[%70s]", {""}, "[" + std::string(70, ' ') + "]"},
  });
}

// Differs from %s in the zero flag, which here fills the field with zeros.
TEST(Printf, TextLaidOutByTheEngine) {
  ExpectAll({
      {"%a", {"abc"}, "abc"},
      {"%5a", {"ab"}, "   ab"},
      {"%05a", {"ab"}, "000ab"},
      {"%-5a|", {"ab"}, "ab   |"},
      {"%.3a", {"abcdef"}, "abc"},
      {"%6.3a", {"abcdef"}, "   abc"},
  });
}

// The eight digits are made first and then set in the field as text, so a width of 10 adds two
// blanks rather than zeros.
TEST(Printf, PointerIsEightUpperCaseDigits) {
  ExpectAll({
      {"%p", {0x1234ABCD}, "1234ABCD"},
      {"%Fp", {0xAB}, "000000AB"},
      {"%10p", {1}, "  00000001"},
      {"%-10p|", {1}, "00000001  |"},
      {"%4p", {0xFEDCBA98u}, "FEDCBA98"},  // the width does not cut a pointer
  });
}

// The accent is expected in a marked form, so it cannot be mistaken for a plain byte 0xE9.
TEST(Printf, WideTexts) {
  ExpectAll({
      {"%w", {WIDE_AB}, "AB"},
      {"%w", {WIDE_ACCENT}, "h<U+00E9>"},
      {"%.1w", {WIDE_AB}, "A"},
      {"%4w", {WIDE_AB}, "  AB"},
      {"%-4w|", {WIDE_AB}, "AB  |"},
  });
}

// An empty record with no buffer prints nothing; only a missing record prints <NULL>, and that
// text is filled to the width like any other.
TEST(Printf, CountedTexts) {
  ExpectAll({
      {"%U", {&COUNTED_ABC}, "ABC"},
      {"%U", {&COUNTED_ODD}, "AB"},
      {"%.1U", {&COUNTED_ABC}, "A"},
      {"%5U", {&COUNTED_ABC}, "  ABC"},
      {"[%U]", {&COUNTED_EMPTY}, "[]"},
      {"%U", {NO_RECORD}, "<NULL>"},
      {"%8U", {NO_RECORD}, "  <NULL>"},
  });
}

// The error text ends in a blank and printing goes on after it. An unknown conversion still uses
// up its argument, so the %d after %q prints 2, not 1. A format that ends inside a directive gives
// the same error text.
TEST(Printf, FormatErrors) {
  ExpectAll({
      {"a%qb%d", {1, 2}, "a<<Format String Error>> b2"},  // q takes one argument
      {"abc%", {}, "abc<<Format String Error>> "},
      {"x%5", {}, "x<<Format String Error>> "},
      {"x%-l", {}, "x<<Format String Error>> "},
      {"%k%k", {1, 2}, "<<Format String Error>> <<Format String Error>> "},
      {"%%", {}, "%"},
      {"100%%\n", {}, "100%\r\n"},
  });
}

// An argument of the wrong kind is never reinterpreted: the number 5 is not taken for an address
// under %s, nor a text's address for a number under %d.
TEST(Printf, MissingOrMismatchedArgumentsReadAsZeroOrNull) {
  ExpectAll({
      {"%d/%s", {}, "0/<NULL>"},
      {"%s", {NO_TEXT}, "<NULL>"},
      {"%a", {NO_TEXT}, "<NULL>"},
      {"%s", {5}, "<NULL>"},
      {"%d", {"text"}, "0"},
  });
}

TEST(Printf, LineFeedsBecomeCarriageReturnLineFeed) {
  ExpectAll({
      {"one\ntwo\n", {}, "one\r\ntwo\r\n"},
      {"%s", {"a\nb"}, "a\r\nb"},
      {"\r%d\b", {9}, "\r9\b"},
  });
}

TEST(Printf, NullFormatPrintsNothing) {
  ScriptedConsole out;
  out.Printf(nullptr, PrintArgs());
  EXPECT_EQ(out.Raw(), "");
}

TEST(Printf, ConvenienceFormTakesMixedArguments) {
  ScriptedConsole out;
  out.Print("%d of %s is %c%02X\n", 3, "x", 'h', uint8_t{0xA});
  EXPECT_EQ(out.Raw(), "3 of x is h0A\r\n");
}

// Records the hooks a print calls, in order.
class HookRecorder : public ScriptedConsole {
 public:
  bool FormatBegin() override {
    // Noted before the answer is given, so that a refused print still leaves its mark.
    calls += 'B';
    return allowPrint;
  }
  void DirectiveDone() override { calls += 'D'; }
  void FormatEnd() override { calls += 'E'; }
  void FormatLeave() override { calls += 'L'; }

  std::string calls;
  bool allowPrint = true;
};

TEST(Printf, HooksAreCalledAtTheirPoints) {
  HookRecorder out;
  out.Print("a%db%s%%", 1, "x");
  // The three D stand for %d, %s and %%; plain text between directives calls no hook.
  EXPECT_EQ(out.calls, "BDDDEL");
  EXPECT_EQ(out.Raw(), "a1bx%");
}

TEST(Printf, RefusedBeginDropsThePrint) {
  HookRecorder out;
  out.allowPrint = false;
  out.Print("text %d", 1);
  // Neither FormatEnd nor FormatLeave follows a refusal, so a FormatBegin that returns false
  // cannot count on them to undo its work.
  EXPECT_EQ(out.calls, "B");
  EXPECT_EQ(out.Raw(), "");
}

}  // namespace
