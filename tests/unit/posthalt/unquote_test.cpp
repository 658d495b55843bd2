#include "posthalt/unquote.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "printable.h"

namespace posthalt {
namespace {

struct UnquoteCase {
  std::string value;
  std::string expected;
};

void PrintTo(const UnquoteCase& c, std::ostream* os) {
  *os << "[" << Printable(c.value) << "]";
}

class UnquoteTest : public ::testing::TestWithParam<UnquoteCase> {};

TEST_P(UnquoteTest, TrimsAndStripsQuotes) {
  EXPECT_EQ(Unquote(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnquoteTest,
    ::testing::Values(UnquoteCase{"", ""}, UnquoteCase{"setup", "setup"},
                      UnquoteCase{"  setup\t", "setup"}, UnquoteCase{"\r\n\v\fsetup \f", "setup"},
                      UnquoteCase{"   ", ""}, UnquoteCase{"My Setup", "My Setup"},
                      UnquoteCase{"\"My Setup\"", "My Setup"},
                      UnquoteCase{"  \"My Setup\"  ", "My Setup"},
                      // White space inside the quotes stays.
                      UnquoteCase{"\" padded \"", " padded "},
                      // The last character goes whatever it is.
                      UnquoteCase{"\"abc", "ab"}, UnquoteCase{"\"abc\"x", "abc\""},
                      // A lone quote is both the first and the last character.
                      UnquoteCase{"\"", ""}, UnquoteCase{"  \"  ", ""}, UnquoteCase{"\"\"", ""},
                      UnquoteCase{"\"\"\"", "\""},
                      // Only a leading quote counts.
                      UnquoteCase{"a\"b\"", "a\"b\""}, UnquoteCase{"x\"", "x\""},
                      UnquoteCase{"\"\"quoted\"\"", "\"quoted\""}));

}  // namespace
}  // namespace posthalt
