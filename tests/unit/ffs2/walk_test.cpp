// Directory walks, changing directory and finding files on sound cards.
#include <gtest/gtest.h>

#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

using ffs2test::Listing;
using ffs2test::MountedVolume;
using Names = std::vector<std::string>;

// The root chain is DOCS, A.TXT, C, and DOCS holds SUB then B.TXT, in the order the lines add
// them. The text ends in a newline, so a case can append further script lines directly; without it
// the first appended command would join the last one.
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
  // What the walk has yielded by the time it stops, so a case ending in an error still lists the
  // entries before the bad one.
  Names names;
  Error ended;  // how the walk ended
};

// A replacement takes the place of the old entry in the order: A.TXT replaced by NEW.DAT gives
// DOCS, NEW.DAT, C. In the script the original path keeps naming the entry in force, so a second
// replace of \A.TXT acts on B.DAT and leaves C.DAT. Deleted entries are passed over silently,
// while an invalid status stops the walk with BadStructure after DOCS, and C is not reached
// although it is intact.
const WalkCase WALK_CASES[] = {
    {"fresh card", "card 3 512\nformat\n", {}, Error::None},
    {"sound tree", WALKED_TREE, {"DOCS", "A.TXT", "C"}, Error::None},
    {"deleted first entry", WALKED_TREE + "delete \\DOCS\n", {"A.TXT", "C"}, Error::None},
    {"deleted middle entry", WALKED_TREE + "delete \\A.TXT\n", {"DOCS", "C"}, Error::None},
    {"deleted last entry", WALKED_TREE + "delete \\C\n", {"DOCS", "A.TXT"}, Error::None},
    {"everything deleted",
     WALKED_TREE + "delete \\DOCS\ndelete \\A.TXT\ndelete \\C\n",
     {},
     Error::None},
    {"replaced entry read as its replacement",
     WALKED_TREE + "replace \\A.TXT \\NEW.DAT\n",
     {"DOCS", "NEW.DAT", "C"},
     Error::None},
    {"replaced twice",
     WALKED_TREE + "replace \\A.TXT \\B.DAT\nreplace \\A.TXT \\C.DAT\n",
     {"DOCS", "C.DAT", "C"},
     Error::None},
    {"replaced last entry, then another added",
     WALKED_TREE + "replace \\C \\D\nfile \\E\n",
     {"DOCS", "A.TXT", "D", "E"},
     Error::None},
    {"replacement that is deleted",
     WALKED_TREE + "replace \\A.TXT \\NEW\ndelete \\A.TXT\n",
     {"DOCS", "C"},
     Error::None},
    {"invalid entry ends the walk",
     WALKED_TREE + "set \\A.TXT status=0x00FF\n",
     {"DOCS"},
     Error::BadStructure},
    {"invalid deleted entry ends it too",
     WALKED_TREE + "set \\A.TXT status=0x00FE\n",
     {"DOCS"},
     Error::BadStructure},
};

// Both the names and the way the walk ended are compared, since a walk cut short by an error could
// otherwise pass for a short directory.
TEST(DirectoryWalk, YieldsEveryEntryInForceOnceInChainOrder) {
  for (const WalkCase& c : WALK_CASES) {
    auto volume = MountedVolume(c.image);
    Error ended = Error::None;
    EXPECT_EQ(Listing(*volume, &ended), c.names) << c.name;
    EXPECT_EQ(ended, c.ended) << c.name;
  }
}

TEST(DirectoryWalk, AReplacedEntryComesWithItsReplacementsPointer) {
  ffs2test::ImageWriter writer =
      ffs2test::ImageScript::Writer(WALKED_TREE + "replace \\A.TXT \\NEW\n");
  auto volume = MountedVolume(writer.Card());
  DirectoryCursor cursor;
  DirectoryEntry entry;
  ASSERT_EQ(volume->FirstEntry(volume->RootDirectory(), &cursor, &entry), Error::None);
  ASSERT_TRUE(cursor.AtEntry());
  EXPECT_EQ(cursor.pointer, writer.PointerOf("\\DOCS"));
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), Error::None);
  EXPECT_EQ(ffs2test::NameOf(entry), "NEW");
  // The cursor must stand on the replacement, not on the entry it replaced, because callers use
  // this pointer to refer to the entry whose data they were given.
  EXPECT_EQ(cursor.pointer, writer.PointerOf("\\A.TXT"))
      << "the writer's path names the replacement";
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), Error::None);
  ASSERT_TRUE(cursor.AtEntry());
  // C was the last of the three entries. Running off the chain is not an error: the call returns
  // None and only AtEntry() tells that nothing was read, so a loop has to test both, as Listing
  // does.
  EXPECT_EQ(volume->NextEntry(&cursor, &entry), Error::None);
  EXPECT_FALSE(cursor.AtEntry());
  EXPECT_EQ(cursor.pointer, NO_ENTRY);
  EXPECT_EQ(volume->NextEntry(&cursor, &entry), Error::None);
  EXPECT_FALSE(cursor.AtEntry()) << "stays at the end";
}

struct ChangeCase {
  const char* path;
  Error result;
  uint16_t count;  // path elements afterwards
};

// The count shows where a path ends up, the root counting as one. A failed change keeps the levels
// already walked: DOCS\MISSING\SUB gives NotFound with count 2, standing in DOCS. An empty
// component ends the path without an error, so DOCS\\SUB stops in DOCS and \\DOCS stays at the
// root. Going above the root is NotFound, and so is naming a file. Directory names match in either
// case, but not by prefix, as DOC shows.
const ChangeCase CHANGE_CASES[] = {
    {"\\", Error::None, 1},
    {"E:\\", Error::None, 1},
    {"", Error::None, 1},
    {".", Error::None, 1},
    {"..", Error::NotFound, 1},
    {"DOCS", Error::None, 2},
    {"docs", Error::None, 2},
    {"DOCS\\SUB", Error::None, 3},
    {"\\DOCS\\SUB", Error::None, 3},
    {"E:\\DOCS", Error::None, 2},
    {"DOCS\\\\SUB", Error::None, 2},
    {"\\\\DOCS", Error::None, 1},
    {"DOCS\\..\\DOCS", Error::None, 2},
    {"DOCS\\SUB\\..\\..", Error::None, 1},
    {"DOCS\\SUB\\..\\..\\..", Error::NotFound, 1},
    {"MISSING", Error::NotFound, 1},
    {"A.TXT", Error::NotFound, 1},
    {"DOCS\\MISSING\\SUB", Error::NotFound, 2},
    {"DOCS\\B.TXT", Error::NotFound, 2},
    {"DOC", Error::NotFound, 1},
};

TEST(ChangeDirectory, PathsFromTheRoot) {
  for (const ChangeCase& c : CHANGE_CASES) {
    // A new volume and root path for each case, so no count depends on where the case before it
    // ended.
    auto volume = MountedVolume(WALKED_TREE);
    DirectoryPath here = volume->RootPath();
    EXPECT_EQ(volume->ChangeDirectory(&here, c.path), c.result) << c.path;
    EXPECT_EQ(here.Count(), c.count) << c.path;
  }
}

TEST(ChangeDirectory, RelativeToTheCurrentDirectoryUnlessRooted) {
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(WALKED_TREE);
  auto volume = MountedVolume(writer.Card());
  DirectoryPath here = volume->RootPath();
  ASSERT_EQ(volume->ChangeDirectory(&here, "DOCS"), Error::None);
  EXPECT_EQ(here.Current(), writer.PointerOf("\\DOCS"));
  EXPECT_EQ(ffs2test::Listing(*volume, here.Current()), (Names{"SUB", "B.TXT"}));
  ASSERT_EQ(volume->ChangeDirectory(&here, "SUB"), Error::None);
  EXPECT_EQ(here.Current(), writer.PointerOf("\\DOCS\\SUB"));
  EXPECT_EQ(volume->ChangeDirectory(&here, "DOCS"), Error::NotFound) << "no DOCS inside SUB";
  // The leading backslash restarts from the root, so the count drops from 3 in \DOCS\SUB to 2. The
  // same name without it has just failed from SUB.
  ASSERT_EQ(volume->ChangeDirectory(&here, "\\DOCS"), Error::None);
  EXPECT_EQ(here.Count(), 2);
  ASSERT_EQ(volume->ChangeDirectory(&here, "E:\\"), Error::None);
  EXPECT_EQ(here.Current(), volume->RootDirectory());
}

TEST(ChangeDirectory, APathIsAValueTheCallerKeeps) {
  auto volume = MountedVolume(WALKED_TREE);
  DirectoryPath docs = volume->RootPath();
  ASSERT_EQ(volume->ChangeDirectory(&docs, "DOCS"), Error::None);
  // The copy is independent: going down to SUB through it adds a level to sub alone, and docs can
  // still be listed as before.
  DirectoryPath sub = docs;
  ASSERT_EQ(volume->ChangeDirectory(&sub, "SUB"), Error::None);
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
  // The loop makes PATH_LIMIT nested directories. With the root that is one element more than a
  // path holds, so only the last step of the walk can fail for want of room.
  for (int level = 1; level <= PATH_LIMIT; ++level) {
    // From here on the new directories go into logical block 1, so the walk down also crosses from
    // one block to another.
    if (level == 170) image += "block 1\n";
    path += "\\D";
    image += "dir " + path + "\n";
    // The separator is left out before the first name, which makes the walk relative: D, then D\D,
    // and so on from the root path.
    walk += (level > 1 ? "\\" : "") + std::string("D");
  }
  auto volume = MountedVolume(image);
  DirectoryPath here = volume->RootPath();
  EXPECT_EQ(volume->ChangeDirectory(&here, walk.c_str()), Error::NoMemory);
  // The step that does not fit leaves the path full rather than undoing the walk: the root and the
  // 265 levels before it remain.
  EXPECT_EQ(here.Count(), PATH_LIMIT);
}

struct FindCase {
  // Handed to ChangeDirectory before the lookup; an empty string leaves the path at the root.
  const char* startIn;
  const char* path;
  const char* found;  // writer path, or null for none
  Error error;
};

// The file entry a lookup finds, or none; `*error`, when asked for, how it ended.
EntryPointer Find(Ffs2Volume& volume, const DirectoryPath& from, const char* path,
                  Error* error = nullptr) {
  EntryPointer found = NO_ENTRY;
  const Error ended = volume.FindFile(from, path, &found);
  if (error != nullptr) *error = ended;
  return found;
}

// Lookups take the same rooted, drive and parent forms as a directory change, but the file name
// has to match exactly: a.txt does not find A.TXT, and A alone does not either, as the extension
// counts. A directory is not a file, so DOCS is NotFound. MISSING\A.TXT fails on its directory and
// does not fall back to the A.TXT in the root.
const FindCase FIND_CASES[] = {
    {"", "A.TXT", "\\A.TXT", Error::None},
    {"", "C", "\\C", Error::None},
    {"", "DOCS\\B.TXT", "\\DOCS\\B.TXT", Error::None},
    {"DOCS", "B.TXT", "\\DOCS\\B.TXT", Error::None},
    {"DOCS", "\\A.TXT", "\\A.TXT", Error::None},
    {"DOCS", "E:\\A.TXT", "\\A.TXT", Error::None},
    {"DOCS", "..\\C", "\\C", Error::None},
    {"", "B.TXT", nullptr, Error::NotFound},
    {"", "DOCS", nullptr, Error::NotFound},
    {"", "A", nullptr, Error::NotFound},
    {"", "a.txt", nullptr, Error::NotFound},
    {"", "MISSING\\A.TXT", nullptr, Error::NotFound},
};

TEST(FindFile, FilesByPathFromTheDirectoryGiven) {
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(WALKED_TREE);
  for (const FindCase& c : FIND_CASES) {
    auto volume = MountedVolume(writer.Card());
    DirectoryPath here = volume->RootPath();
    ASSERT_EQ(volume->ChangeDirectory(&here, c.startIn), Error::None);
    // NO_ENTRY is also what Find starts from, so a failing case checks that the lookup left no
    // pointer behind.
    const EntryPointer expected = c.found ? writer.PointerOf(c.found) : NO_ENTRY;
    Error error = Error::None;
    EXPECT_EQ(Find(*volume, here, c.path, &error), expected) << c.startIn << " / " << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST(FindFile, DeletedAndReplacedFiles) {
  // The second \A.TXT joins the end of the root chain, giving DOCS, A.TXT, C, A.TXT before C is
  // deleted.
  ffs2test::ImageWriter writer = ffs2test::ImageScript::Writer(
      WALKED_TREE + "file \\A.TXT\ndelete \\C\nreplace \\DOCS\\B.TXT \\DOCS\\X.Y\n");
  auto volume = MountedVolume(writer.Card());
  EXPECT_EQ(Find(*volume, volume->RootPath(), "C"), NO_ENTRY) << "deleted";
  EXPECT_EQ(Find(*volume, volume->RootPath(), "DOCS\\B.TXT"), NO_ENTRY)
      << "replaced under another name";
  EXPECT_EQ(Find(*volume, volume->RootPath(), "DOCS\\X.Y"), writer.PointerOf("\\DOCS\\X.Y"));
  // Two entries of one name: the first in chain order.
  DirectoryCursor cursor;
  DirectoryEntry entry;
  // The expected pointer is taken from a walk, because the path \A.TXT now fits two entries. The
  // first step lands on DOCS and the second on the earlier A.TXT.
  ASSERT_EQ(volume->FirstEntry(volume->RootDirectory(), &cursor, &entry), Error::None);
  ASSERT_EQ(volume->NextEntry(&cursor, &entry), Error::None);
  ASSERT_TRUE(cursor.AtEntry());
  EXPECT_EQ(Find(*volume, volume->RootPath(), "A.TXT"), cursor.pointer);
}

}  // namespace
