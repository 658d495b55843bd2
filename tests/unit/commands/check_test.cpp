// The check (/CH): the space statistics of cards written by the image writer, and how a
// broken structure ends the walk.
#include <gtest/gtest.h>

#include "commands/spacecheck.h"
#include "ffs2/volumefixture.h"
#include "ffs2cardfixture.h"

using namespace ffs2;

namespace {

// Builds the five lines the check prints. The last is the sum of the other four, so a table row
// gives only the parts.
std::string Statistics(uint32_t files, uint32_t control, uint32_t directories,
                       uint32_t allocation) {
  return "Files occupy                       : " + std::to_string(files) + " Bytes\n" +
         "File control structures occupy     : " + std::to_string(control) + " Bytes\n" +
         "Directories occupy                 : " + std::to_string(directories) + " Bytes\n" +
         "Block allocation structures occupy : " + std::to_string(allocation) + " Bytes\n" +
         "All files and structures occupy    : " +
         std::to_string(files + control + directories + allocation) + " Bytes\n";
}

// Must stay above CHECK_CASES: the objects of one source file are initialised in the order of
// their definitions, and the table builds its scripts from this string.
const std::string FRESH_FOUR_BLOCKS = "card 4 4096\nformat\n";

struct CheckCase {
  const char* name;
  std::string image;
  std::string shown;
};

// The rows add up from fixed sizes: a directory or file entry takes 33 bytes, an extent entry 25,
// an allocation entry 6. An extent needs two allocation entries, one for its structure and one for
// its data, even if it is empty. So a file with one extent gives 33 + 25 = 58 control bytes and 6
// (root) + 6 (file) + 12 = 24 allocation bytes. A deleted or replaced entry still costs its 6.
const CheckCase CHECK_CASES[] = {
    {"freshly formatted", FRESH_FOUR_BLOCKS, Statistics(0, 0, 33, 6)},
    {"one file of 100 bytes in one extent", FRESH_FOUR_BLOCKS + "file \\A\nextent \\A 100\n",
     Statistics(100, 58, 33, 24)},
    {"an empty file", FRESH_FOUR_BLOCKS + "file \\A\nextent \\A 0\n", Statistics(0, 58, 33, 24)},
    {"a file without extents", FRESH_FOUR_BLOCKS + "file \\A\n", Statistics(0, 33, 33, 12)},
    {"an empty subdirectory", FRESH_FOUR_BLOCKS + "dir \\D\n", Statistics(0, 0, 66, 12)},
    {"a deleted entry adds its allocation entry only",
     FRESH_FOUR_BLOCKS + "dir \\D\nfile \\D\\X\nextent \\D\\X 50\ndelete \\D\\X\n",
     Statistics(0, 0, 66, 18)},
    {"a replaced entry and its replacement",
     FRESH_FOUR_BLOCKS + "file \\A\nextent \\A 10\nreplace \\A \\B\n", Statistics(10, 58, 33, 30)},
    {"extents in several blocks",
     FRESH_FOUR_BLOCKS + "file \\A\nextent \\A 100 in=1\nextent \\A 0\nextent \\A 4000 in=2\n",
     Statistics(4100, 33 + 75, 33, 6 + 6 + 36)},
    {"deleted extent",
     FRESH_FOUR_BLOCKS + "file \\A\nextent \\A 100\nextent \\A 7\nsetinfo \\A 0 status=0xFCA8\n",
     Statistics(7, 58, 33, 6 + 6 + 6 + 12)},
    {"an invalid entry ends the walk",
     FRESH_FOUR_BLOCKS + "dir \\D\nfile \\B\nextent \\B 9\nset \\B status=0x00FF\nfile \\C\n",
     Statistics(0, 0, 66, 12)},
    // The boot record reads as a file entry: not file information.
    {"another kind of entry in a file's chain",
     FRESH_FOUR_BLOCKS + "dir \\D\nfile \\B\nset \\B primary=0\n",
     Statistics(0, 33, 66, 12 + 6 + 6)},
    {"an entry met a second time ends the walk",
     FRESH_FOUR_BLOCKS + "dir \\D\nfile \\B\nset \\B primary=@\\D\n",
     Statistics(0, 33, 66, 12 + 6)},
    {"a card without FFS2", "card 3 4096\n", ""},
};

class CheckTest : public ffs2test::Ffs2CardTest {};

TEST_F(CheckTest, SpaceStatistics) {
  for (const CheckCase& c : CHECK_CASES) {
    // All cases share one fixture, so the text of the previous one has to be cleared first.
    out.Clear();
    UseCard(c.image);
    // The check must come back to its caller in every case, also when a broken structure cuts the
    // walk short, and then print what it had counted so far.
    EXPECT_EQ(EndStatusOf([] { CheckCard(ffs2test::SOCKET_0, {}); }), RETURNED) << c.name;
    EXPECT_EQ(out.Text(), c.shown) << c.name;
    EXPECT_TRUE(ImageLockFree()) << c.name;
  }
}

// The silent flag wins even with both options of the check turned on.
TEST_F(CheckTest, SilentPrintsNothing) {
  UseCard(FRESH_FOUR_BLOCKS);
  Output->silent = true;
  CheckCard(ffs2test::SOCKET_0, {true, true});
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CheckTest, AFailedReadAtTheEndPrintsNothing) {
  // The file's only extent entry cannot be read: the walk's last step fails.
  ffs2test::ImageWriter writer =
      ffs2test::ImageScript::Writer(FRESH_FOUR_BLOCKS + "file \\A\nblock 1\nextent \\A 10\n");
  // Finds where the extent's structure lies on the card, so that the fault can be aimed at it
  // alone.
  const size_t infoAt = writer.StructureOffset(writer.ExtentOf("\\A", 0));
  auto volume = ffs2test::MountedVolume(writer.Card());
  // Reads fail only in the single byte at infoAt, and only from here on. Mounting and the earlier
  // steps of the walk therefore succeed.
  volume->FailReadsIn(infoAt, infoAt + 1);
  // The statistics are printed after the walk is complete, so a read error in its last step gives
  // 0 and no partial output.
  EXPECT_EQ(PrintSpaceStatistics(*volume, {}), 0);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CheckTest, LabelsAreThirtySevenCharacters) {
  UseCard(FRESH_FOUR_BLOCKS);
  CheckCard(ffs2test::SOCKET_0, {});
  const std::string shown = out.Text();
  size_t start = 0;
  int lines = 0;
  // Goes through the output line by line. After the last newline, start equals the length of the
  // text, the next search finds nothing and the loop ends.
  for (size_t end = shown.find('\n'); end != std::string::npos; end = shown.find('\n', start)) {
    // The colon at offset 35 and the blank after it complete the 37 characters, so the numbers
    // line up in one column.
    EXPECT_EQ(shown.find(": ", start), start + 35) << shown.substr(start, end - start);
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 5);
}

}  // namespace
