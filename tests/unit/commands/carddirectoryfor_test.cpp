// The card directory that /CC names after the host path as typed: roots name the card's
// root, every other path its last component in the 8.3 form of the host's basis names.
#include <string>

#include <gtest/gtest.h>

#include "commands/carddirectoryfor.h"

namespace {

struct PathCase {
  const char* hostDirectory;
  const char* cardDirectory;
};

void ExpectCardDirectories(const char* separators, const PathCase* first, const PathCase* end) {
  for (const PathCase* c = first; c != end; ++c) {
    EXPECT_EQ(CardDirectoryFor(c->hostDirectory, separators), c->cardDirectory)
        << "'" << c->hostDirectory << "' with separators '" << separators << "'";
  }
}

TEST(CardDirectoryFor, PosixPaths) {
  const PathCase cases[] = {
      // Roots: the card's root.
      {"/", "\\"},
      {"//", "\\"},
      {"E:/", "E:\\"},
      {"e:/", "e:\\"},
      // Short relative paths take their last component like long ones.
      {"a", "A"},
      {"ab", "AB"},
      {"a/b", "B"},
      {"a/bc", "BC"},
      {"x/y/z", "Z"},
      {"tree", "TREE"},
      {"some/where/tree", "TREE"},
      {"/home/user/tree", "TREE"},
      {"./tree", "TREE"},
      {"E:", "E_"},  // no separator: not a root, and ':' has no 8.3 form
      // Trailing separators are passed over.
      {"a/", "A"},
      {"abc/", "ABC"},
      {"tree//", "TREE"},
      {"/tree/", "TREE"},
      // A last component of dots leaves nothing: the current card directory.
      {".", ""},
      {"..", ""},
      {"tree/.", ""},
      {"tree/../", ""},
      // Long names cut to 8.3 by the basis-name rules.
      {"LongDirectoryName.backup", "LONGDIRE.BAC"},
      {"data/my.dir.name", "MYDIR.NAM"},
      {"archive.2009.old", "ARCHIVE2.OLD"},
      {".config", "CONFIG"},
      {"a+b=c", "A_B_C"},
      // Blanks are dropped: "Long Directory Name" no longer makes "LONG DIR", which a
      // later copy of "long" would find by the card's name rule.
      {"Long Directory Name", "LONGDIRE"},
      {"projects/Long Directory Name/", "LONGDIRE"},
      {"long", "LONG"},
      {"My Files.t x t", "MYFILES.TXT"},
      // A backslash is a name character on POSIX, not a separator.
      {"a\\b", "A_B"},
  };
  ExpectCardDirectories("/", std::begin(cases), std::end(cases));
}

TEST(CardDirectoryFor, WindowsPaths) {
  const PathCase cases[] = {
      {"\\", "\\"},
      {"E:\\", "E:\\"},
      {"E:/", "E:\\"},
      {"E:\\\\", "E:\\"},
      {"/", "\\"},
      {"a\\b", "B"},
      {"a/b", "B"},
      {"a\\bc", "BC"},
      {"E:\\tree", "TREE"},
      {"dir\\sub/", "SUB"},
      {"C:\\Users\\me\\Long Directory Name\\", "LONGDIRE"},
      {"..\\LongDirectoryName.backup", "LONGDIRE.BAC"},
  };
  ExpectCardDirectories("\\/", std::begin(cases), std::end(cases));
}

}  // namespace
