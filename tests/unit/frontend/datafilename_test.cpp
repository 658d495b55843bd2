// The default extension of /DF and the room the name has.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "frontend/datafilename.h"
#include "host/filenames.h"

namespace {

// Applies the host's case rule to an expected name, so one table serves hosts that fold case and
// hosts that keep it. Only ASCII letters change.
std::string AsHostStores(std::string name) {
  if (host::FileNamesIgnoreCase()) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name;
}

struct NameCase {
  const char* typed;
  const char* stored;  // before the host's case rule
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << '"' << c.typed << '"';
}

class DataFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DataFileNameTest, AppliesTheDefaultExtension) {
  char out[256];
  // With the buffer prefilled, a missing terminating zero shows up as trailing '#' characters.
  std::memset(out, '#', sizeof out);
  ASSERT_TRUE(MakeDataFileName(GetParam().typed, out, sizeof out));
  EXPECT_EQ(std::string(out), AsHostStores(GetParam().stored));
}

// A dot in the last path component followed by at most three characters counts as an extension,
// even with none after it: "data." stays, while "x.abcd" gains ".BIN". Dots before a slash or
// backslash do not count, so "dir.x/data" becomes "dir.x/data.BIN".
INSTANTIATE_TEST_SUITE_P(
    Rules, DataFileNameTest,
    ::testing::Values(
        NameCase{"DATA", "DATA.BIN"}, NameCase{"data", "data.BIN"},
        NameCase{"card.img", "card.img"}, NameCase{"x.abc", "x.abc"}, NameCase{"x.a", "x.a"},
        NameCase{"x.abcd", "x.abcd.BIN"}, NameCase{"a.image", "a.image.BIN"},
        NameCase{"data.", "data."}, NameCase{"dir.x\\data", "dir.x\\data.BIN"},
        NameCase{"dir.x/data", "dir.x/data.BIN"}, NameCase{"d:\\old.dir\\x", "d:\\old.dir\\x.BIN"},
        NameCase{"d:\\old.dir\\x.b", "d:\\old.dir\\x.b"}, NameCase{".\\x", ".\\x.BIN"},
        NameCase{"a.b.c", "a.b.c"}, NameCase{"", ".BIN"}));

TEST(DataFileNameRoom, FitsExactlyOrIsRefused) {
  char out[16];
  // 11 characters and ".BIN" fill 15 bytes and the terminating zero the 16th.
  EXPECT_TRUE(MakeDataFileName("abcdefghijk", out, sizeof out));
  EXPECT_EQ(std::string(out), AsHostStores("abcdefghijk.BIN"));

  std::memset(out, '#', sizeof out);
  // 12 characters, ".BIN" and the zero need 17 bytes, one more than the buffer has.
  EXPECT_FALSE(MakeDataFileName("abcdefghijkl", out, sizeof out));
  EXPECT_EQ(out[0], '#');  // nothing written

  // A name with its own extension gets nothing appended.
  EXPECT_TRUE(MakeDataFileName("abcdefghijk.xyz", out, sizeof out));
  // This name is 16 characters long by itself, which leaves no byte for the zero.
  EXPECT_FALSE(MakeDataFileName("abcdefghijkl.xyz", out, sizeof out));
}

}  // namespace
