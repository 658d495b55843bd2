// Cards whose contents lead walks in circles, out of the card or too deep: every walk ends
// as on a structure error and stays inside the card.
#include <gtest/gtest.h>

#include "ffs2/exercise.h"
#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

using ffs2test::Listing;
using ffs2test::MountedVolume;
using Names = std::vector<std::string>;

// Block 0 entries: 0 boot record, 1 root, 2 D, 3 A, 4-7 A's two extents, 8 B, 9-10 B's
// extent, 11 E, 12 F, 13-14 F's extent.
const std::string BASE =
    "card 4 512\nformat\n"
    "dir \\D\nfile \\A\nextent \\A \"aaaa\"\nextent \\A \"bbbb\"\nfile \\B\nextent \\B \"cc\"\n"
    "dir \\D\\E\nfile \\D\\F\nextent \\D\\F \"ff\"\n";

// Builds a card with one chain of nested directories, all named N and each the only entry of the
// one above: three levels give "dir \N", "dir \N\N" and "dir \N\N\N". Parents are made before
// their children, as each line names a path that must already exist.
std::string DeepTree(int levels) {
  std::string image = "card 4 16384\nformat\n";
  std::string path;
  for (int level = 1; level <= levels; ++level) {
    // One block does not take entries without end, so levels from 300 on are placed in block 1.
    if (level == 300) image += "block 1\n";
    path += "\\N";
    image += "dir " + path + "\n";
  }
  return image;
}

// One card and what two different walks make of it. Listing the root follows only the root's own
// chain, while the check walk also goes down into directories and extents, so damage below an
// entry can leave rootWalk at None and still give a checkError.
struct HostileCase {
  const char* name;
  std::string image;
  // The names met before the walk ended, so a walk that fails still lists the entries ahead of the
  // damage.
  Names rootNames;
  Error rootWalk;    // how the root's walk ended
  Error checkError;  // how the check walk ended
};

// BASE links D, A and B in that order, which gives the expected names. With B's sibling set to D,
// the listing hands out D, A, B and fails on coming back to D; with allocation entry 8, which is
// B, moved to offset 500 of a 512-byte block, only D and A come out. A wrong extent length or data
// address stops neither walk, as both cases expect None twice; the error appears when the data is
// read.
const HostileCase HOSTILE_CASES[] = {
    {"sound card", BASE, {"D", "A", "B"}, Error::None, Error::None},
    {"sibling loop",
     BASE + "set \\B sibling=@\\D\n",
     {"D", "A", "B"},
     Error::BadStructure,
     Error::BadStructure},
    {"sibling to itself",
     BASE + "set \\A sibling=@\\A\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"replacement loop",
     BASE + "set \\A status=0x00C5 secondary=@\\B\nset \\B status=0x00C5 secondary=@\\A\n",
     {"D"},
     Error::BadStructure,
     Error::BadStructure},
    {"replaced by itself",
     BASE + "set \\A status=0x00C5 secondary=@\\A\n",
     {"D"},
     Error::BadStructure,
     Error::BadStructure},
    {"directory holding its parent's chain",
     BASE + "set \\D\\E primary=@\\D\n",
     {"D", "A", "B"},
     Error::None,
     Error::BadStructure},
    {"directory holding itself",
     BASE + "set \\D primary=@\\D\n",
     {"D", "A", "B"},
     Error::None,
     Error::BadStructure},
    {"extent chain loop",
     BASE + "setinfo \\A 1 next=@\\A:0\n",
     {"D", "A", "B"},
     Error::None,
     Error::BadStructure},
    {"loop of empty extents",
     BASE + "block 1\nfile \\Z\nextent \\Z 0\nextent \\Z 0\nsetinfo \\Z 1 next=@\\Z:0\n",
     {"D", "A", "B", "Z"},
     Error::None,
     Error::BadStructure},
    {"pointer to a missing block",
     BASE + "set \\A sibling=0x00070000\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"pointer to the spare's number",
     BASE + "set \\A sibling=0xFFFF0000\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"allocation index beyond its block",
     BASE + "set \\A sibling=0x00000100\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"entry offset beyond its block",
     BASE + "alloc 0 8 offset=500\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"extent longer than its block",
     BASE + "setinfo \\A 0 length=0xFFFF\n",
     {"D", "A", "B"},
     Error::None,
     Error::None},
    {"extent data in a missing block",
     BASE + "setinfo \\A 0 extent=0x00300000\n",
     {"D", "A", "B"},
     Error::None,
     Error::None},
    // The check walk starts with the root entry itself and counts what it finds there.
    {"root pointer names a file",
     BASE + "poke 18 03 00 00 00\n",
     {},
     Error::BadStructure,
     Error::None},
    {"root pointer none",
     BASE + "poke 18 FF FF FF FF\n",
     {},
     Error::BadStructure,
     Error::BadStructure},
    {"invalid entry",
     BASE + "set \\B status=0x00FF\n",
     {"D", "A"},
     Error::BadStructure,
     Error::BadStructure},
    {"file whose data chain starts at a directory",
     BASE + "set \\B primary=@\\D\n",
     {"D", "A", "B"},
     Error::None,
     Error::BadStructure},
    {"shared subtrees",
     BASE + "block 1\ndir \\X\ndir \\X\\P\ndir \\X\\Q\ndir \\Y\n"
            "set \\Y primary=@\\X\\P\nset \\X\\P primary=@\\X\\P\nset \\X\\Q primary=@\\X\\P\n",
     {"D", "A", "B", "X", "Y"},
     Error::None,
     Error::BadStructure},
    {"every block claims logical 0",
     BASE + "trailer 2 logical=0\ntrailer 3 logical=0\n",
     {"D", "A", "B"},
     Error::None,
     Error::None},
    {"allocation table without an end",
     BASE + "alloc 0 14 status=0x3F\n",
     {"D", "A", "B"},
     Error::None,
     Error::None},
    {"nesting as deep as the path holds", DeepTree(PATH_LIMIT), {"N"}, Error::None, Error::None},
    {"nesting deeper than the path holds",
     DeepTree(PATH_LIMIT + 20),
     {"N"},
     Error::None,
     Error::BadStructure},
};

TEST(HostileCards, EveryWalkEndsInsideTheCard) {
  for (const HostileCase& c : HOSTILE_CASES) {
    // Each case mounts a volume of its own, so the count of reads checked at the end belongs to
    // this card alone.
    auto volume = MountedVolume(c.image);
    Error rootWalk = Error::None;
    // Listing reports its end through rootWalk, so it has to run before rootWalk is compared.
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
    EXPECT_EQ(Listing(*volume, &rootWalk), c.rootNames) << c.name;
    EXPECT_EQ(rootWalk, c.rootWalk) << c.name;

    ffs2test::VolumeExercise exercise(*volume);
    const ffs2test::ExerciseResult result = exercise.Run(true);
    // The table expects ReadFailed nowhere, so the comparison below would catch it too; this one
    // adds the message.
    EXPECT_NE(result.checkError, Error::ReadFailed)
        << c.name << ": the statistics are still printed";
    EXPECT_EQ(result.checkError, c.checkError) << c.name;
    // A walk that went round would read without end; these cards need a few thousand.
    EXPECT_LT(volume->Reads(), 2000000u) << c.name;
  }
}

// A's second extent points back to its first. The data ahead of the loop is still delivered, four
// bytes from each extent and eight in all, and the error comes only when the chain returns to an
// extent already read.
TEST(HostileCards, ALoopingFileReadsEachExtentOnce) {
  auto volume = MountedVolume(BASE + "setinfo \\A 1 next=@\\A:0\n");
  Error ended = Error::None;
  const ffs2test::Bytes data = ffs2test::ReadWholeFile(*volume, "A", 3, &ended);
  EXPECT_EQ(std::string(data.begin(), data.end()), "aaaabbbb");
  EXPECT_EQ(ended, Error::BadStructure);
}

// The stored length of 0xFFFF reaches far past a 512-byte block, so at most 512 - 92 = 420 bytes
// can come back.
TEST(HostileCards, AnExtentBeyondItsBlockIsReadUpToTheBlockEndOnly) {
  auto volume = MountedVolume(BASE + "setinfo \\A 0 length=0xFFFF\n");
  Error ended = Error::None;
  const ffs2test::Bytes data = ffs2test::ReadWholeFile(*volume, "A", 64, &ended);
  // The extent starts at offset 92 of block 0; reading stops before the block's end.
  EXPECT_LE(data.size(), 512u - 92u);
  // Only the extent's own four bytes have known contents; whatever follows them in the block is
  // not compared.
  EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "aaaa");
  // The same card passes both walks in HOSTILE_CASES, so reading the data is what has to report
  // the length.
  EXPECT_EQ(ended, Error::BadStructure);
}

// A new entry is linked after the last one of its directory, and a chain that loops has no last
// one. Making a directory and making a file must therefore both give up with BadStructure.
TEST(HostileCards, NoNewEntryIsLinkedIntoALoopingDirectory) {
  auto volume = MountedVolume(BASE + "set \\B sibling=@\\D\n");
  const ffs2test::Bytes before = volume->Image();
  EXPECT_EQ(volume->MakeCardDirectory(volume->RootPath(), "NEW"), Error::BadStructure);
  // Starts at a value other than 0xFFFF, so the check at the end proves that the failing call
  // itself stored 0xFFFF.
  uint16_t handle = 0;
  EXPECT_EQ(volume->CreateCardFile(volume->RootPath(), "NEW", 0, 0, 0, &handle),
            Error::BadStructure);
  EXPECT_EQ(handle, 0xFFFF);
}

// D's chain starts at D itself, so each "D\" in the path finds D again and goes one level deeper
// without end. The 400 steps have to exceed PATH_LIMIT for the limit to be what stops them.
TEST(HostileCards, ChangeDirectoryStopsAtThePathLimitInALoop) {
  auto volume = MountedVolume(BASE + "set \\D primary=@\\D\n");
  std::string path;
  for (int i = 0; i < 400; ++i) path += "D\\";
  DirectoryPath here = volume->RootPath();
  EXPECT_EQ(volume->ChangeDirectory(&here, path.c_str()), Error::NoMemory);
  // The path is left as deep as it got and is not put back to the root, so a caller that wants its
  // old place after a failure must keep a copy.
  EXPECT_EQ(here.Count(), PATH_LIMIT);
}

}  // namespace
