// 8.3 names made the way FAT makes them: which names are valid as they stand, the basis
// names of the others, and the "~N" tails that keep one directory's names apart.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shortname.h"

namespace {

struct ValidityCase {
  std::string name;
  bool valid;
};

TEST(ShortName, ValidEightDotThreeNames) {
  // The limits are tried from both sides: 12345678.123 fills eight plus three and passes, while a
  // ninth name character or a fourth extension character fails. Letter case does not count against
  // a name, but an empty name, a dot with nothing after it and a second dot do.
  const ValidityCase cases[] = {
      {"A", true},
      {"README.TXT", true},
      {"readme.txt", true},
      {"MiXeD.TxT", true},
      {"12345678.123", true},
      {"A.B", true},
      {"~tilde", true},
      {"{x}.c", true},
      {"#hash#", true},
      {"a@b^c.$$$", true},
      {"(1)-!.%&_", true},
      {"it's.txt", true},
      {"x`y", true},
      {"r\xC3\xA9sum\xC3\xA9.doc", true},  // bytes from 0x80 up
      {"", false},
      {".", false},
      {"..", false},
      {".bashrc", false},
      {"abc.", false},
      {"123456789", false},
      {"12345678.1234", false},
      {"a b", false},
      {"a.b.c", false},
      {"a+b", false},
      {"a,b", false},
      {"a;b", false},
      {"a=b", false},
      {"a[b]", false},
      {"a\\b", false},
      {"a/b", false},
      {"a:b", false},
      {"a\"b", false},
      {"a*b", false},
      {"a?b", false},
      {"a<b", false},
      {"a|b", false},
      {"a\x01", false},
      {"a\x7F", false},
  };
  for (const ValidityCase& c : cases) EXPECT_EQ(host::IsShortName(c.name), c.valid) << c.name;
}

// One directory's history: reserved names go in first, then names are handed over in order, and
// shortNames[i] is what names[i] must become. Order matters, since each short name given out is
// taken for the names after it.
struct DirectoryCase {
  std::string what;
  std::vector<std::string> reserved;  // short names the directory holds already
  std::vector<std::string> names;     // handed over in this order
  std::vector<std::string> shortNames;
};

void ExpectShortNames(const DirectoryCase& c) {
  host::ShortNameGenerator generator;
  for (const std::string& shortName : c.reserved) generator.Reserve(shortName);
  // Guards the indexing below: lists of unequal length end this helper, and the caller's loop
  // still goes on to its next case.
  ASSERT_EQ(c.names.size(), c.shortNames.size()) << c.what;
  for (size_t i = 0; i < c.names.size(); ++i)
    EXPECT_EQ(generator.ShortNameFor(c.names[i]), c.shortNames[i]) << c.what << ": " << c.names[i];
}

TEST(ShortName, BasisNamesOfSingleNames) {
  // No two names in a row share a basis, so each tail is ~1. Long File Name.txt loses its blanks,
  // LONGFILENAME is cut to LONGFI, and with ~1 that makes eight characters. Where nothing is left
  // of the name, as with three dots, the tail stands alone.
  const DirectoryCase cases[] = {
      {"valid names keep their own, letter case too",
       {},
       {"readme.txt", "MiXeD.TxT", "MAKEFILE"},
       {"readme.txt", "MiXeD.TxT", "MAKEFILE"}},
      {"name cut to 6 before the tail", {}, {"Long File Name.txt"}, {"LONGFI~1.TXT"}},
      {"spaces removed", {}, {"a b.txt", " leading space.txt"}, {"AB~1.TXT", "LEADIN~1.TXT"}},
      {"dots but the last removed", {}, {"many.dots.in.name.txt"}, {"MANYDO~1.TXT"}},
      {"extension from the last dot", {}, {"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {"extension cut to 3", {}, {"name.html", "abcdefgh.ijkl"}, {"NAME~1.HTM", "ABCDEF~1.IJK"}},
      {"no extension", {}, {"noext_but_long"}, {"NOEXT_~1"}},
      {"leading dots dropped",
       {},
       {".bashrc", ".profile.d", "..two leading"},
       {"BASHRC~1", "PROFIL~1.D", "TWOLEA~1"}},
      {"space inside the extension", {}, {"x.y z"}, {"X~1.YZ"}},
      {"trailing dot: no extension", {}, {"abc."}, {"ABC~1"}},
      {"nothing but dots", {}, {"..."}, {"~1"}},
      {"characters short names refuse become _",
       {},
       {"plus+sign.txt", "a,b;c=d[e]f.txt", "short.c++", "back\\slash", "co:lon"},
       {"PLUS_S~1.TXT", "A_B_C_~1.TXT", "SHORT~1.C__", "BACK_S~1", "CO_LON~1"}},
      {"bytes from 0x80 up are kept, cut as bytes",
       {},
       {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
       {"\xE6\x97\xA5\xE6\x9C\xAC~1.TXT"}},
  };
  for (const DirectoryCase& c : cases) ExpectShortNames(c);
}

TEST(ShortName, BasisFormWithoutTail) {
  struct BasisCase {
    std::string name;
    std::string basis;
  };
  // Without a tail all eight characters are open to the name: LongDirectoryName gives LONGDIRE
  // here, not LONGDI. a+b=c[1] is eight characters long and stays so, as each refused character
  // becomes one underscore. Names of nothing but dots or blanks give an empty basis.
  const BasisCase cases[] = {
      {"readme.txt", "README.TXT"},         // a valid name: itself, upper case
      {"Long Directory Name", "LONGDIRE"},  // blanks removed, then cut to 8
      {"a b.t x t", "AB.TXT"},              // blanks in the extension too
      {"LongDirectoryName.backup", "LONGDIRE.BAC"},
      {"many.dots.in.name", "MANYDOTS.NAM"},  // the extension after the last dot
      {"a+b=c[1].d;e", "A_B_C_1_.D_E"},       // characters an 8.3 name cannot hold
      {".config", "CONFIG"},                  // leading dots dropped
      {"abc.", "ABC"},                        // an empty extension: no dot
      {".", ""},
      {"..", ""},
      {"   ", ""},
      {"", ""},
  };
  for (const BasisCase& c : cases) EXPECT_EQ(host::BasisShortName(c.name), c.basis) << c.name;
}

// Formats the numbers from first to last, both included; the format must take exactly one int. A
// result longer than 63 characters would be cut by snprintf.
std::vector<std::string> Numbered(const std::string& format, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, format.c_str(), n);
    names.push_back(name);
  }
  return names;
}

TEST(ShortName, ClashesWithinOneDirectory) {
  // Tails count per basis and extension, so AB~1.TXT and AB~1.CD can stand side by side. A valid
  // name keeps itself if it is free: XY~1 was given to "x y" just before, so it becomes a basis
  // and ends as XY~1~1. From the tenth clash on the tail has three characters, and CLASHI shrinks
  // to CLASH to stay within eight.
  const DirectoryCase cases[] = {
      {"same first six characters",
       {},
       {"Long File Name.txt", "Long file names.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
      {"same first five characters, another sixth: tails counted apart",
       {},
       {"Long File Name.txt", "Long File Other.txt", "Long Fxle.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFX~1.TXT"}},
      {"same basis, other extension", {}, {"a b.txt", "ab.c d"}, {"AB~1.TXT", "AB~1.CD"}},
      {"a reserved name is passed over",
       {"LONGFI~1.TXT"},
       {"Long File Name.txt"},
       {"LONGFI~2.TXT"}},
      {"reservations ignore letter case",
       {"longfi~1.txt"},
       {"Long File Name.txt"},
       {"LONGFI~2.TXT"}},
      {"a valid name already taken gets a tail",
       {},
       {"README.TXT", "readme.txt"},
       {"README.TXT", "README~1.TXT"}},
      {"a valid name taken by a generated one", {}, {"x y", "XY~1"}, {"XY~1", "XY~1~1"}},
      {"more than nine: the name gives way to the tail",
       {},
       Numbered("clashing name %02d.txt", 1, 12),
       {"CLASHI~1.TXT", "CLASHI~2.TXT", "CLASHI~3.TXT", "CLASHI~4.TXT", "CLASHI~5.TXT",
        "CLASHI~6.TXT", "CLASHI~7.TXT", "CLASHI~8.TXT", "CLASHI~9.TXT", "CLASH~10.TXT",
        "CLASH~11.TXT", "CLASH~12.TXT"}},
      {"a short basis is not padded", {}, {"a b", "a  b", " ab"}, {"AB~1", "AB~2", "AB~3"}},
  };
  for (const DirectoryCase& c : cases) ExpectShortNames(c);
}

TEST(ShortName, HundredthClashHasFourNameCharacters) {
  host::ShortNameGenerator generator;
  std::vector<std::string> given;
  for (const std::string& name : Numbered("clashing name %03d.txt", 1, 100))
    given.push_back(generator.ShortNameFor(name));
  // The tail ~99 leaves five characters of the eight, ~100 leaves four. The names count from 1 but
  // the vector from 0, so given[98] is the 99th.
  EXPECT_EQ(given[98], "CLASH~99.TXT");
  EXPECT_EQ(given[99], "CLAS~100.TXT");
}

// The search for a free tail goes on where the last one for the same basis stopped: a name
// reserved meanwhile, ahead of that point or behind it, is still never given out twice.
TEST(ShortName, ReservationsBetweenGivenNamesArePassedOver) {
  host::ShortNameGenerator generator;
  EXPECT_EQ(generator.ShortNameFor("Long File Name.txt"), "LONGFI~1.TXT");
  // With 1 given and 2 and 4 reserved, the next two names of this basis must get 3 and then 5.
  generator.Reserve("longfi~2.txt");
  generator.Reserve("LONGFI~4.TXT");
  EXPECT_EQ(generator.ShortNameFor("Long Fixed.txt"), "LONGFI~3.TXT");
  EXPECT_EQ(generator.ShortNameFor("Long Fiction.txt"), "LONGFI~5.TXT");
  // Another extension is another series, which begins at 1.
  EXPECT_EQ(generator.ShortNameFor("Long Fiction.doc"), "LONGFI~1.DOC");
  generator.Reserve("LONGFI~1.TXT");  // already given: changes nothing
  // The same long name as in the first call gets a new short name: the generator does not hand
  // back what it gave before.
  EXPECT_EQ(generator.ShortNameFor("Long File Name.txt"), "LONGFI~6.TXT");
}

// Reserving and giving out both make a name taken, in whatever letter case it is asked for; the
// next tail, ~2, stays free until it is given.
TEST(ShortName, EveryGivenNameIsTaken) {
  host::ShortNameGenerator generator;
  EXPECT_FALSE(generator.IsTaken("README.TXT"));
  generator.Reserve("readme.txt");
  EXPECT_TRUE(generator.IsTaken("README.TXT"));
  const std::string given = generator.ShortNameFor("Long File Name.txt");
  EXPECT_TRUE(generator.IsTaken(given));
  EXPECT_TRUE(generator.IsTaken("longfi~1.txt"));
  EXPECT_FALSE(generator.IsTaken("LONGFI~2.TXT"));
}

}  // namespace
