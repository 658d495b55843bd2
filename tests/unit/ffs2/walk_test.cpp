// Directory walks, changing directory and finding files on sound cards.
#include <gtest/gtest.h>

#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

using ffs2test::Listing;
using ffs2test::MountedVolume;
using Names = std::vector<std::string>;

const std::string WALKED_TREE =
    "card 4 512\nformat\n"
    "dir \\DOCS\n"
    "file \\A.TXT\nextent \\A.TXT 10\n"
    "dir \\DOCS\\SUB\n"
    "file \\DOCS\\B.TXT\n"
    "file \\C\n";

struct WalkCase {
  const char* name;
  std::string image;
  Names names;
  uint32_t status;
};

const WalkCase WALK_CASES[] = {
    {"fresh card", "card 3 512\nformat\n", {}, StatusOk},
    {"sound tree", WALKED_TREE, {"DOCS", "A.TXT", "C"}, StatusOk},
    {"deleted first entry", WALKED_TREE + "delete \\DOCS\n", {"A.TXT", "C"}, StatusOk},
    {"deleted middle entry", WALKED_TREE + "delete \\A.TXT\n", {"DOCS", "C"}, StatusOk},
    {"deleted last entry", WALKED_TREE + "delete \\C\n", {"DOCS", "A.TXT"}, StatusOk},
    {"everything deleted",
     WALKED_TREE + "delete \\DOCS\ndelete \\A.TXT\ndelete \\C\n",
     {},
     StatusOk},
    {"replaced entry read as its replacement",
     WALKED_TREE + "replace \\A.TXT \\NEW.DAT\n",
     {"DOCS", "NEW.DAT", "C"},
     StatusOk},
    {"replaced twice",
     WALKED_TREE + "replace \\A.TXT \\B.DAT\nreplace \\A.TXT \\C.DAT\n",
     {"DOCS", "C.DAT", "C"},
     StatusOk},
    {"replaced last entry, then another added",
     WALKED_TREE + "replace \\C \\D\nfile \\E\n",
     {"DOCS", "A.TXT", "D", "E"},
     StatusOk},
    {"replacement that is deleted",
     WALKED_TREE + "replace \\A.TXT \\NEW\ndelete \\A.TXT\n",
     {"DOCS", "C"},
     StatusOk},
    {"invalid entry ends the walk",
     WALKED_TREE + "set \\A.TXT status=0x00FF\n",
     {"DOCS"},
     StatusBadStructure},
    {"invalid deleted entry ends it too",
     WALKED_TREE + "set \\A.TXT status=0x00FE\n",
     {"DOCS"},
     StatusBadStructure},
};

TEST(DirectoryWalk, YieldsEveryEntryInForceOnceInChainOrder) {
  for (const WalkCase& c : WALK_CASES) {
    auto volume = MountedVolume(c.image);
    EXPECT_EQ(Listing(*volume), c.names) << c.name;
    EXPECT_EQ(volume->status, c.status) << c.name;
  }
}

TEST(DirectoryWalk, AReplacedEntryComesWithItsReplacementsPointer) {
  ffs2test::ImageWriter writer =
      ffs2test::ImageScript::Writer(WALKED_TREE + "replace \\A.TXT \\NEW\n");
  auto volume = MountedVolume(writer.Card());
  DirectoryCursor cursor;
  DirectoryEntry entry;
  ASSERT_EQ(volume->FirstEntry(volume->RootDirectory(), &cursor, &entry), 1);
  EXPECT_EQ(cursor.pointer, writer.PointerOf("\\DOCS"));
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), 1);
  EXPECT_EQ(ffs2test::NameOf(entry), "NEW");
  EXPECT_EQ(cursor.pointer, writer.PointerOf("\\A.TXT"))
      << "the writer's path names the replacement";
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), 1);
  EXPECT_EQ(volume->NextEntry(&cursor, &entry), 0);
  EXPECT_EQ(cursor.pointer, NO_ENTRY);
  EXPECT_EQ(volume->NextEntry(&cursor, &entry), 0) << "stays at the end";
}

struct ChangeCase {
  const char* path;
  uint16_t result;
  uint16_t count;  // path elements afterwards
};

const ChangeCase CHANGE_CASES[] = {
    {"\\", 1, 1},
    {"E:\\", 1, 1},
    {"", 1, 1},
    {".", 1, 1},
    {"..", 0, 1},
    {"DOCS", 1, 2},
    {"docs", 1, 2},
    {"DOCS\\SUB", 1, 3},
    {"\\DOCS\\SUB", 1, 3},
    {"E:\\DOCS", 1, 2},
    {"DOCS\\\\SUB", 1, 2},
    {"\\\\DOCS", 1, 1},
    {"DOCS\\..\\DOCS", 1, 2},
    {"DOCS\\SUB\\..\\..", 1, 1},
    {"DOCS\\SUB\\..\\..\\..", 0, 1},
    {"MISSING", 0, 1},
    {"A.TXT", 0, 1},
    {"DOCS\\MISSING\\SUB", 0, 2},
    {"DOCS\\B.TXT", 0, 2},
    {"DOC", 0, 1},
};

TEST(ChangeDirectory, PathsFromTheRoot) {
  for (const ChangeCase& c : CHANGE_CASES) {
    auto volume = MountedVolume(WALKED_TREE);
    DirectoryPath here = volume->RootPath();
    EXPECT_EQ(volume->ChangeDirectory(&here, c.path), c.result) << c.path;
    EXPECT_EQ(here.Count(), c.count) << c.path;
    EXPECT_EQ(volume->status, StatusOk) << c.path;
  }
}

TEST(ChangeDirectory, RelativeToTheCurrentDirectoryUnlessRooted) {
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(WALKED_TREE);
  auto volume = MountedVolume(writer.Card());
  DirectoryPath here = volume->RootPath();
  ASSERT_EQ(volume->ChangeDirectory(&here, "DOCS"), 1);
  EXPECT_EQ(here.Current(), writer.PointerOf("\\DOCS"));
  EXPECT_EQ(ffs2test::Listing(*volume, here.Current()), (Names{"SUB", "B.TXT"}));
  ASSERT_EQ(volume->ChangeDirectory(&here, "SUB"), 1);
  EXPECT_EQ(here.Current(), writer.PointerOf("\\DOCS\\SUB"));
  EXPECT_EQ(volume->ChangeDirectory(&here, "DOCS"), 0) << "no DOCS inside SUB";
  ASSERT_EQ(volume->ChangeDirectory(&here, "\\DOCS"), 1);
  EXPECT_EQ(here.Count(), 2);
  ASSERT_EQ(volume->ChangeDirectory(&here, "E:\\"), 1);
  EXPECT_EQ(here.Current(), volume->RootDirectory());
}

TEST(ChangeDirectory, APathIsAValueTheCallerKeeps) {
  auto volume = MountedVolume(WALKED_TREE);
  DirectoryPath docs = volume->RootPath();
  ASSERT_EQ(volume->ChangeDirectory(&docs, "DOCS"), 1);
  DirectoryPath sub = docs;
  ASSERT_EQ(volume->ChangeDirectory(&sub, "SUB"), 1);
  EXPECT_EQ(sub.Count(), 3);
  EXPECT_EQ(docs.Count(), 2);
  EXPECT_EQ(ffs2test::Listing(*volume, docs.Current()), (Names{"SUB", "B.TXT"}));
  EXPECT_EQ(volume->RootPath().Count(), 1) << "the volume keeps no path of its own";
}

// Root plus 265 nested directories fill the path; one more level does not fit.
TEST(ChangeDirectory, ThePathHoldsTwoHundredSixtySixLevels) {
  std::string image = "card 4 8192\nformat\n";
  std::string path;
  std::string walk;
  for (int level = 1; level <= PATH_LIMIT; ++level) {
    if (level == 170) image += "block 1\n";
    path += "\\D";
    image += "dir " + path + "\n";
    walk += (level > 1 ? "\\" : "") + std::string("D");
  }
  auto volume = MountedVolume(image);
  DirectoryPath here = volume->RootPath();
  EXPECT_EQ(volume->ChangeDirectory(&here, walk.c_str()), 0);
  EXPECT_EQ(here.Count(), PATH_LIMIT);
  EXPECT_EQ(volume->status, StatusNoMemory);
}

struct FindCase {
  const char* startIn;
  const char* path;
  const char* found;  // writer path, or null for none
  uint32_t status;
};

const FindCase FIND_CASES[] = {
    {"", "A.TXT", "\\A.TXT", StatusOk},
    {"", "C", "\\C", StatusOk},
    {"", "DOCS\\B.TXT", "\\DOCS\\B.TXT", StatusOk},
    {"DOCS", "B.TXT", "\\DOCS\\B.TXT", StatusOk},
    {"DOCS", "\\A.TXT", "\\A.TXT", StatusOk},
    {"DOCS", "E:\\A.TXT", "\\A.TXT", StatusOk},
    {"DOCS", "..\\C", "\\C", StatusOk},
    {"", "B.TXT", nullptr, StatusOk},
    {"", "DOCS", nullptr, StatusOk},
    {"", "A", nullptr, StatusOk},
    {"", "a.txt", nullptr, StatusOk},
    {"", "MISSING\\A.TXT", nullptr, StatusNotFound},
};

TEST(FindFile, FilesByPathFromTheDirectoryGiven) {
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(WALKED_TREE);
  for (const FindCase& c : FIND_CASES) {
    auto volume = MountedVolume(writer.Card());
    DirectoryPath here = volume->RootPath();
    ASSERT_EQ(volume->ChangeDirectory(&here, c.startIn), 1);
    const EntryPointer expected = c.found ? writer.PointerOf(c.found) : NO_ENTRY;
    EXPECT_EQ(volume->FindFile(here, c.path), expected) << c.startIn << " / " << c.path;
    EXPECT_EQ(volume->status, c.status) << c.path;
  }
}

TEST(FindFile, DeletedAndReplacedFiles) {
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(
      WALKED_TREE + "file \\A.TXT\ndelete \\C\nreplace \\DOCS\\B.TXT \\DOCS\\X.Y\n");
  auto volume = MountedVolume(writer.Card());
  EXPECT_EQ(volume->FindFile(volume->RootPath(), "C"), NO_ENTRY) << "deleted";
  EXPECT_EQ(volume->FindFile(volume->RootPath(), "DOCS\\B.TXT"), NO_ENTRY)
      << "replaced under another name";
  EXPECT_EQ(volume->FindFile(volume->RootPath(), "DOCS\\X.Y"), writer.PointerOf("\\DOCS\\X.Y"));
  // Two entries of one name: the first in chain order.
  DirectoryCursor cursor;
  DirectoryEntry entry;
  ASSERT_EQ(volume->FirstEntry(volume->RootDirectory(), &cursor, &entry), 1);
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), 1);
  EXPECT_EQ(volume->FindFile(volume->RootPath(), "A.TXT"), cursor.pointer);
}

}  // namespace
