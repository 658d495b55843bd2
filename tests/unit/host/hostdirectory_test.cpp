// Host directories of the copies: made one level at a time, and read back without "." and
// "..", in one order on every host, each entry with a short name of its own.
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "host/filenames.h"
#include "host/hostdirectory.h"
#include "host/hostpath.h"
#include "host/shortname.h"
#include "scratchdirectory.h"

namespace fs = std::filesystem;

namespace {

// Fills scratch directories with files, subdirectories and links and checks what
// host::ReadHostDirectory returns for them. Read copies the entries into Listed values, and
// ExpectListing compares these position by position, so one table covers order, short names and
// directory flags together. Where a full table would not fit, the tests check properties of the
// entries or their number instead.
struct Listed {
  std::string name;
  std::string shortName;
  bool isDirectory;
};

// A failed read is recorded but does not stop the test, since gtest's ASSERT macros need a
// function that returns void; the caller then gets whatever entries there are.
std::vector<Listed> Read(const std::string& path) {
  std::vector<host::HostDirectoryEntry> entries;
  EXPECT_TRUE(host::ReadHostDirectory(path.c_str(), &entries)) << path;
  std::vector<Listed> listed;
  for (const host::HostDirectoryEntry& entry : entries)
    listed.push_back({entry.name, entry.shortName, entry.isDirectory});
  return listed;
}

void ExpectListing(const std::vector<Listed>& listed, const std::vector<Listed>& expected) {
  // The sizes must agree before the loop, which indexes both lists by the expected length. The
  // ASSERT leaves this helper only, and the calling test goes on.
  ASSERT_EQ(listed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(listed[i].name, expected[i].name) << "entry " << i;
    EXPECT_EQ(listed[i].shortName, expected[i].shortName) << expected[i].name;
    EXPECT_EQ(listed[i].isDirectory, expected[i].isDirectory) << expected[i].name;
  }
}

// "LONGFI~1.TXT" is a real file and keeps its name, so "Long File Name.txt" has to take ~2
// although it is listed first. A short name therefore cannot be chosen from the entries already
// passed alone. The space sorts before "F", which puts the long name ahead.
TEST(HostDirectory, EntriesInNameOrderWithShortNames) {
  hosttest::ScratchDirectory dir;
  for (const char* name : {"zeta", "_under", "beta", "[bracket]", "Alpha.txt", ".hidden",
                           "LONGFI~1.TXT", "Long File Name.txt"})
    dir.File(name);
  fs::create_directory(dir.path() / "Sub Dir");

  // Letter case is ignored by upper-casing, so "[" and "_" sort after the letters.
  ExpectListing(Read(dir.path().string()), {
                                               {".hidden", "HIDDEN~1", false},
                                               {"Alpha.txt", "Alpha.txt", false},
                                               {"beta", "beta", false},
                                               {"Long File Name.txt", "LONGFI~2.TXT", false},
                                               {"LONGFI~1.TXT", "LONGFI~1.TXT", false},
                                               {"Sub Dir", "SUBDIR~1", true},
                                               {"zeta", "zeta", false},
                                               {"[bracket]", "_BRACK~1", false},
                                               {"_under", "_under", false},
                                           });
}

TEST(HostDirectory, NamesThatDifferInLetterCaseOnlyGetShortNamesApart) {
  if (host::FileNamesIgnoreCase()) GTEST_SKIP() << "the host holds one of these names only";
  hosttest::ScratchDirectory dir;
  for (const char* name : {"readme.txt", "README.TXT", "ReadMe.txt"}) dir.File(name);
  // All three are equal once upper-cased, so byte order settles their places: "E" comes before
  // "e", and "R" before "r". The first keeps its name and the other two get numbered ones.
  ExpectListing(Read(dir.path().string()), {
                                               {"README.TXT", "README.TXT", false},
                                               {"ReadMe.txt", "README~1.TXT", false},
                                               {"readme.txt", "README~2.TXT", false},
                                           });
}

TEST(HostDirectory, ManyAlikeNamesGetValidUniqueShortNames) {
  hosttest::ScratchDirectory dir;
  std::vector<std::string> names;
  // The third kind of name already has the form of a generated short name, such as QUARTE~1.XLS,
  // so numbering has to step around real files. From 10 on, "quarter10" and "QUARTE~10" have nine
  // characters, too long for an 8.3 name.
  for (int n = 0; n < 30; ++n) {
    names.push_back("Quarterly Report " + std::to_string(n) + ".xlsx");
    names.push_back("quarter" + std::to_string(n));
    names.push_back("QUARTE~" + std::to_string(n) + ".XLS");
  }
  for (const std::string& name : names) dir.File(name);

  const std::vector<Listed> listed = Read(dir.path().string());
  ASSERT_EQ(listed.size(), names.size());
  std::set<std::string> seen;
  for (const Listed& entry : listed) {
    EXPECT_TRUE(host::IsShortName(entry.shortName)) << entry.name << " -> " << entry.shortName;
    // Short names that differ in letter case only count as the same, so they are compared in upper
    // case. The cast keeps bytes above 0x7F from reaching toupper as negative values, which is
    // undefined.
    std::string upper = entry.shortName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(seen.insert(upper).second) << entry.name << " -> " << entry.shortName;
    if (host::IsShortName(entry.name)) {
      EXPECT_EQ(entry.shortName, entry.name);  // none of them clash
    }
  }
}

TEST(HostDirectory, DotEntriesAreNeverListed) {
  hosttest::ScratchDirectory dir;
  fs::create_directory(dir.path() / "inner");
  dir.File("inner/.x");
  for (const fs::path& path : {dir.path(), dir.path() / "inner"}) {
    for (const Listed& entry : Read(path.string())) {
      EXPECT_NE(entry.name, ".");
      EXPECT_NE(entry.name, "..");
    }
  }
  // With a trailing separator too.
  EXPECT_EQ(Read((dir.path() / "inner" / "").string()).size(), 1u);
}

TEST(HostDirectory, AnEmptyDirectoryHasNoEntries) {
  hosttest::ScratchDirectory dir;
  // Read also expects success, so an empty directory is told apart from a failed read.
  EXPECT_TRUE(Read(dir.path().string()).empty());
}

TEST(HostDirectory, WhatCannotBeReadFails) {
  hosttest::ScratchDirectory dir;
  const std::string file = dir.File("plain.txt");
  for (const std::string& path : {(dir.path() / "missing").string(), file}) {
    // The list starts with one entry, but only the result is checked; what a failure leaves in it
    // stays open.
    std::vector<host::HostDirectoryEntry> entries(1);
    EXPECT_FALSE(host::ReadHostDirectory(path.c_str(), &entries)) << path;
  }
}

TEST(HostDirectory, LinksCountAsWhatTheyLeadTo) {
  hosttest::ScratchDirectory dir;
  fs::create_directory(dir.path() / "real");
  std::error_code failed;
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked", failed);
  // Each link is tried only if the one before succeeded, because a successful call clears the
  // error code and would hide an earlier failure. The dangling link must be listed as a
  // non-directory, not left out.
  if (!failed) fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling", failed);
  dir.File("plain");
  if (!failed) fs::create_symlink(dir.path() / "plain", dir.path() / "tofile", failed);
  if (failed) GTEST_SKIP() << "no symbolic links here: " << failed.message();

  ExpectListing(Read(dir.path().string()), {
                                               {"dangling", "dangling", false},
                                               {"linked", "linked", true},
                                               {"plain", "plain", false},
                                               {"real", "real", true},
                                               {"tofile", "tofile", false},
                                           });
}

}  // namespace
