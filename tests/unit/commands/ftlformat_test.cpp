// The FTL format: the checks before, the erase step, the build, the resets after it, and
// FORMAT started through the command interpreter once the volume is released.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "commands/ftlformat.h"
#include "erasefixture.h"

namespace erasetest {
namespace {

// The bay settings spell this size as "erase_block = 1K" and the expected library calls as
// unit_size=0x00000400, so the three have to change together.
constexpr uint32_t UNIT = 1024;
constexpr uint32_t FOUR_UNITS = 4 * UNIT;
const std::string FTL_IN_PROGRESS = "FTL Format in progress...";
// The build shows 0 and then one step per finished unit, so this sequence holds for a four-unit
// card without a unit limit. With a limit of 2 the steps become 0, 50 and 100.
const std::string FULL_PROGRESS =
    Percent(0) + Percent(25) + Percent(50) + Percent(75) + Percent(100);
const std::string NO_FORMAT_ADVICE = "Please use FORMAT before using this card.\n";
// The erase-unit header starts with the link-target tuple.
const Bytes HEADER_START = {0x13, 0x03, 'C', 'I', 'S'};

// Drive numbers count from 1 here: 1 is A:, and 5 is four letters further, E:.
TEST(FormatCommand, DriveLetterAfterFormat) {
  const struct {
    uint8_t drive;
    const char* line;
  } table[] = {{5, "FORMAT E:"}, {1, "FORMAT A:"}, {3, "FORMAT C:"}, {26, "FORMAT Z:"}};
  for (const auto& row : table) EXPECT_EQ(FormatCommandLine(row.drive), row.line);
}

// The name is compared as a whole, without trimming: an added digit, a missing letter or a blank
// on either side makes it an ordinary file system name. A null pointer and an empty name count as
// ordinary names too, so they do not suppress FORMAT.
TEST(FormatCommand, OnlyNoneInAnyCaseMeansNoFileSystem) {
  const struct {
    const char* name;
    bool none;
  } table[] = {{"NONE", true},   {"none", true},   {"None", true},   {"nOnE", true},
               {"NONE1", false}, {"NON", false},   {"", false},      {"FAT", false},
               {"NTFS", false},  {" NONE", false}, {"NONE ", false}, {nullptr, false}};
  for (const auto& row : table)
    EXPECT_EQ(NamesNoFileSystem(row.name), row.none) << (row.name ? row.name : "(null)");
}

// Runs FtlFormat against a simulated card and replaces the command interpreter with a script. A
// test installs a card, sets skipErase or unitLimit, calls Format(), and then compares the console
// text, the logged library calls, the card image and the interpreter's log.
class FtlFormatTest : public EraseTest {
 protected:
  void SetUp() override {
    EraseTest::SetUp();
    // The command interpreter: records its arguments and whether the card's image could
    // be locked by another program while it runs.
    const std::string script = Path("fakecmd");
    // Each argument is followed by a bar, which shows that "FORMAT E:" arrives as one argument
    // after /c and not as two. flock -n gives up at once when the lock is held, so a volume still
    // open yields "locked" and does not hang the test. The log is appended to, so a second start
    // of the interpreter would show as extra lines.
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ printf '%s|' \"$@\"; echo\n"
                             "  if flock -n '" +
                                 Path("socket0.img") +
                                 "' true; then echo free;"
                                 " else echo locked; fi; } >> '" +
                                 Path("format.log") + "'\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("COMSPEC", script.c_str(), 1);
  }
  // COMSPEC belongs to the whole process, so it is removed here to keep later tests from starting
  // this script.
  void TearDown() override {
    ::unsetenv("COMSPEC");
    EraseTest::TearDown();
  }

  // Socket 0: a FLASH card of four 1 KiB erase units, erased.
  void UseFlash(const std::string& extra = "") {
    // The extra lines follow erase_block in the settings of the same card, so each must end with
    // its own newline.
    UseCard("flash", Bytes(FOUR_UNITS, 0xFF), "erase_block = 1K\n" + extra);
  }

  // Returns RETURNED when FtlFormat comes back to its caller, otherwise the status the run ended
  // with. The console and the interpreter's log are emptied first, so what a test reads afterwards
  // belongs to this run alone. skipErase and unitLimit come from the fixture and keep their values
  // between calls, so a table test has to set them before the run that needs them.
  int Format(const char* fileSystem = "FAT", uint16_t assumeYes = ASK,
             CardTarget target = SOCKET_0) {
    console.Clear();
    // The first run has no log to remove; the result is ignored for that reason.
    std::remove(Path("format.log").c_str());
    FtlFormatOptions options;
    options.target = target;
    options.fileSystem = fileSystem;
    options.unitLimit = unitLimit;
    options.skipErase = skipErase;
    return EndStatusOf([&] { FtlFormat(options, Context(assumeYes)); });
  }

  // Tests that expect "" here rely on a missing log reading as empty, because Format() deletes it
  // and nothing recreates it unless the interpreter starts.
  std::string FormatLog() const { return ReadFile("format.log"); }

  bool skipErase = false;  // /SE
  // Returns as many bytes from the start of the unit as HEADER_START has. Units count from 0, so
  // unit 2 is read from byte 2048; the image must reach past those bytes, as nothing is checked
  // here.
  Bytes UnitStart(const Bytes& image, uint32_t unit) const {
    return Bytes(image.begin() + unit * UNIT, image.begin() + unit * UNIT + HEADER_START.size());
  }
};

TEST_F(FtlFormatTest, SkipEraseBuildsWithoutAskingAndFormatRunsOnceReleased) {
  // The same card is named once by socket and once by drive. The target counts drives from 0 and
  // the library calls count from 1, so TARGET_DRIVE | 4 appears below as drive=5 and as E:.
  const CardTarget targets[] = {SOCKET_0, TARGET_DRIVE | 4};
  for (const CardTarget target : targets) {
    SCOPED_TRACE(target);
    UseFlash();
    skipErase = true;
    Answer("n");  // would decline, were anything asked
    EXPECT_EQ(Format("FAT", ASK, target), RETURNED);
    EXPECT_EQ(Shown(),
              FTL_IN_PROGRESS + FULL_PROGRESS + CLEARED + ResetShown(0) + "FTL is ready.\n\n");
    // "free" proves the order: the volume is released before FORMAT starts. With the volume still
    // held, the second line would read "locked".
    EXPECT_EQ(FormatLog(), "/c|FORMAT E:|\nfree\n");
    const Bytes image = Image();
    for (uint32_t unit = 0; unit < 4; ++unit) EXPECT_EQ(UnitStart(image, unit), HEADER_START);
    // One build call is expected, covering all four units; 0xFFFF is what reaches the library when
    // no unit limit was set.
    EXPECT_EQ(Calls("ZORPProduceFTLFormat"),
              std::vector<std::string>{"ZORPProduceFTLFormat(drive=5, units=4, "
                                       "unit_size=0x00000400, unit_limit=0xFFFF) = 0x1"});
    EXPECT_TRUE(Calls("ZORPEraseFlashCard").empty());
    EXPECT_EQ(Calls("ZORPCloseTARNEXVolume"),
              std::vector<std::string>{"ZORPCloseTARNEXVolume(drive=5) = 0x1"});
    // The next pass installs its own card and again expects exactly one build and one close, so
    // the bay is reloaded in between.
    cardbay::ReloadBay();
  }
}

// The file system name only decides whether FORMAT runs. It is not handed on: for NTFS and for
// NONE1 the command line is still "FORMAT E:" with no further argument.
TEST_F(FtlFormatTest, FileSystemNoneLeavesFormatToTheUser) {
  const struct {
    const char* fileSystem;
    bool formatRuns;
  } table[] = {{"none", false}, {"None", false}, {"NONE", false},
               {"NONE1", true}, {"NTFS", true},  {"FAT", true}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.fileSystem);
    UseFlash();
    skipErase = true;
    EXPECT_EQ(Format(row.fileSystem), RETURNED);
    // When FORMAT is left out, the advice goes between the ready line and the blank line that
    // closes the output.
    EXPECT_EQ(Shown(), FTL_IN_PROGRESS + FULL_PROGRESS + CLEARED + ResetShown(0) +
                           "FTL is ready.\n" + (row.formatRuns ? "" : NO_FORMAT_ADVICE) + "\n");
    EXPECT_EQ(FormatLog(), row.formatRuns ? "/c|FORMAT E:|\nfree\n" : "");
    cardbay::ReloadBay();
  }
}

// Each row ends with a status before anything is erased or built, so the image must be unchanged
// and neither library call may appear. The write-protected row skips the erase, which shows that
// protection is checked for the build's sake as well. In the last row a 4096-byte card with 4K
// blocks has 4096 / 4096 = 1 erase block, one short of the two required.
TEST_F(FtlFormatTest, RefusedBeforeTheCardIsTouched) {
  const struct {
    const char* name;
    const char* card;
    const char* extra;
    uint16_t skipErase;
    int status;
    std::string shown;
  } table[] = {
      {"sram", "sram", "", 0, 31,
       ErrorShown("This function is not supported for the card in the socket 0\n")},
      {"ata", "ata", "", 1, 31,
       ErrorShown("This function is not supported for the card in the socket 0\n")},
      {"other", "other", "", 0, 31,
       ErrorShown("This function is not supported for the card in the socket 0\n")},
      {"write protected", "flash", "erase_block = 1K\nwrite_protect = yes\n", 1, 40,
       ErrorShown("Card in the socket 0 is write protected.\n")},
      {"declined", "flash", "erase_block = 1K\n", 0, 41,
       WarningShown(0, 'N') + ErrorShown("Operation aborted by user.\n")},
      {"erase blocks of 0 bytes", "flash", "erase_block = 0\n", 1, 30,
       ErrorShown("Unable to retrieve drive parameters\n")},
      {"one erase block", "flash", "erase_block = 4K\n", 1, 55,
       ErrorShown("Card in the socket 0 contains not enough erase blocks.\n         FTL "
                  "format cannot be performed on cards with less than 2 erase blocks\n")},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const Bytes before = SectorPattern(FOUR_UNITS);
    UseCard(row.card, before, row.extra);
    skipErase = row.skipErase != 0;
    // Only the row that expects the warning uses this answer; the other rows fail before the
    // question or skip it.
    Answer("n");
    EXPECT_EQ(Format(), row.status);
    EXPECT_EQ(Shown(), row.shown);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(FormatLog(), "");
    EXPECT_TRUE(Calls("ZORPProduceFTLFormat").empty());
    EXPECT_TRUE(Calls("ZORPEraseFlashCard").empty());
    // A refusal must also leave the card's image unlocked for other programs.
    EXPECT_TRUE(ImageLockFree());
  }
}

// A failure from the build onwards is reported on the console, yet FtlFormat still returns
// normally. The caller therefore can't tell it from success by the end status, and the text is
// what the rows compare.
TEST_F(FtlFormatTest, FailedBuildIsReportedAndTheCommandReturns) {
  const struct {
    const char* name;
    const char* extra;
    bool breakRequested;
    std::string shown;
    // Number of media changes requested, which matches the number of ResetShown texts in the row:
    // one after a failed build, or three tries plus a last one, 4, when resets fail.
    size_t resets;
  } table[] = {
      {"library fails", "ftl_fails = yes\n", false,
       FTL_IN_PROGRESS + Percent(0) + CLEARED + "\n" +
           ErrorShown("Error occured during FTL formatting in socket 0\n") + ResetShown(0),
       1},
      {"break", "", true,
       FTL_IN_PROGRESS + Percent(0) + Percent(25) + CLEARED + "\n" +
           ErrorShown("Operation aborted by user.\n") + ResetShown(0),
       1},
      // Built, but the socket takes no reset: three tries, the report, one more.
      {"resets fail", "reset_fails = yes\n", false,
       FTL_IN_PROGRESS + FULL_PROGRESS + CLEARED + ResetShown(0) + ResetShown(0) + ResetShown(0) +
           "FTL is ready.\n\n" + ErrorShown("Error occured during FTL formatting in socket 0\n") +
           ResetShown(0),
       4},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    UseFlash(row.extra);
    skipErase = true;
    // The request is already pending when the run starts, but the expected text still reaches 25
    // percent: it takes effect once the first of the four units has been reported.
    BreakRequested = row.breakRequested ? 1 : 0;
    EXPECT_EQ(Format("FAT", ASSUME_YES), RETURNED);
    EXPECT_EQ(Shown(), row.shown);
    EXPECT_EQ(Calls("ZORPForceMediaChange").size(), row.resets);
    // The volume is closed exactly once on each of these paths, including the break.
    EXPECT_EQ(Calls("ZORPCloseTARNEXVolume"),
              std::vector<std::string>{"ZORPCloseTARNEXVolume(drive=5) = 0x1"});
    // FORMAT is not started even in the last row, where the build itself succeeded and the ready
    // line was shown.
    EXPECT_EQ(FormatLog(), "");
    // The flag is global, so it is cleared before the next row and the next test.
    BreakRequested = 0;
    cardbay::ReloadBay();
  }
}

TEST_F(FtlFormatTest, UnitLimitReachesTheEraseAndTheBuild) {
  // The card starts as zeros so that units the erase leaves alone differ from erased ones, which
  // read 0xFF.
  UseCard("flash", Bytes(FOUR_UNITS, 0x00), "erase_block = 1K\n");
  unitLimit = 2;
  Answer("y");
  EXPECT_EQ(Format("NONE"), RETURNED);
  // Both percentages are measured against the limit of 2 units, so each finished unit adds 50. The
  // card is reset twice, once after the erase and once after the build.
  EXPECT_EQ(Shown(), WarningShown(0, 'Y') + "Erasing card. Please wait..." + Percent(50) +
                         Percent(100) + CLEARED + CountdownShown(5) + ResetShown(0) +
                         FTL_IN_PROGRESS + Percent(0) + Percent(50) + Percent(100) + CLEARED +
                         ResetShown(0) + "FTL is ready.\n" + NO_FORMAT_ADVICE + "\n");
  EXPECT_EQ(Calls("ZORPEraseFlashCard"),
            std::vector<std::string>{"ZORPEraseFlashCard(drive=5, unit_limit=0x0002) = 0xFFFF"});
  // The library still receives the card's full count of 4 units; the limit travels beside it and
  // does not replace it.
  EXPECT_EQ(Calls("ZORPProduceFTLFormat"),
            std::vector<std::string>{"ZORPProduceFTLFormat(drive=5, units=4, "
                                     "unit_size=0x00000400, unit_limit=0x0002) = 0x1"});
  const Bytes image = Image();
  EXPECT_EQ(UnitStart(image, 0), HEADER_START);
  EXPECT_EQ(UnitStart(image, 1), HEADER_START);
  // Units beyond the limit keep what they held.
  EXPECT_EQ(Bytes(image.begin() + 2 * UNIT, image.end()), Bytes(2 * UNIT, 0x00));
}

// With blocks 0 and 2 bad, 3 - 2 = 1 good block remains, so the format stops with 55. This count
// exists only after the erase, so the card has already been changed when the refusal comes. Bad
// blocks still take part in the progress, which is rounded down: 33, 66, 100.
TEST_F(FtlFormatTest, TooFewGoodBlocksAfterTheErase) {
  UseCard("flash", Bytes(3 * UNIT, 0x00), "erase_block = 1K\nbad_blocks = 0 2\n");
  EXPECT_EQ(Format("FAT", ASSUME_YES), 55);
  EXPECT_EQ(Shown(), "Erasing card. Please wait..." + Percent(33) + Percent(66) + Percent(100) +
                         CLEARED + CountdownShown(5) + ResetShown(0) +
                         "2 bad erase block(s) were detected.\n\nCard in the socket 0 was "
                         "erased.\n" +
                         ErrorShown("Card in the socket 0 contains not enough erase blocks.\n  "
                                    "       FTL format cannot be performed on cards with less "
                                    "than 2 erase blocks\n"));
  EXPECT_TRUE(Calls("ZORPProduceFTLFormat").empty());
  EXPECT_EQ(Image(), Filled(Bytes(3 * UNIT, 0x00), UNIT, 2 * UNIT, 0xFF));
}

// Erase blocks of 1 KiB. The bad blocks are those the erase step reports; /SE skips
// the erase, so every block counts as good.
TEST_F(FtlFormatTest, AtLeastTwoGoodEraseBlocksAreNeeded) {
  const std::string tooFew = ErrorShown(
      "Card in the socket 0 contains not enough erase blocks.\n         FTL format cannot be "
      "performed on cards with less than 2 erase blocks\n");
  const struct {
    const char* name;
    // Card size in bytes; UNIT / 2 is 512 bytes and so holds no complete erase block.
    uint32_t size;
    const char* badBlocks;  // nullptr: /SE
    int status;
    std::string shownLast;  // how the output ends
  } table[] = {
      {"no whole block", UNIT / 2, nullptr, 55, tooFew},
      {"1 good", 1 * UNIT, nullptr, 55, tooFew},
      {"2 good", 2 * UNIT, nullptr, RETURNED, "FTL is ready.\n\n"},
      {"3 good", 3 * UNIT, nullptr, RETURNED, "FTL is ready.\n\n"},
      {"2 blocks, 1 bad", 2 * UNIT, "1", 55, tooFew},
      {"3 blocks, 1 bad", 3 * UNIT, "0", RETURNED, "FTL is ready.\n\n"},
      // No good block at all: the erase step refuses the card before the count is made.
      {"2 blocks, both bad", 2 * UNIT, "0 1", 38,
       ErrorShown("Too many errors. Card may be physically damaged!\n")},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    UseCard("flash", Bytes(row.size, 0xFF),
            "erase_block = 1K\n" +
                (row.badBlocks ? std::string("bad_blocks = ") + row.badBlocks + "\n" : ""));
    skipErase = row.badBlocks == nullptr;
    EXPECT_EQ(Format("FAT", ASSUME_YES), row.status);
    const std::string shown = Shown();
    // Output shorter than the expected ending is compared as a whole. Without the minimum the
    // subtraction below would wrap around and substr would throw instead of giving a readable
    // failure.
    const size_t tail = std::min(shown.size(), row.shownLast.size());
    EXPECT_EQ(shown.substr(shown.size() - tail), row.shownLast) << shown;
    if (row.status == RETURNED) {
      // The units passed to the build include the bad ones: the row with 3 blocks and 1 bad
      // expects units=3, not 2.
      EXPECT_EQ(Calls("ZORPProduceFTLFormat"),
                std::vector<std::string>{
                    "ZORPProduceFTLFormat(drive=5, units=" + std::to_string(row.size / UNIT) +
                    ", unit_size=0x00000400, unit_limit=0xFFFF) = 0x1"});
      EXPECT_EQ(FormatLog(), "/c|FORMAT E:|\nfree\n");
    } else {
      EXPECT_TRUE(Calls("ZORPProduceFTLFormat").empty());
      EXPECT_EQ(FormatLog(), "");
    }
    cardbay::ReloadBay();
  }
}

// Silence covers the progress, the resets and the ready line, but must not change what is done:
// FORMAT still starts after the volume is released.
TEST_F(FtlFormatTest, SilentShowsNothingAndStillRunsFormat) {
  UseFlash();
  SilentRun(true);
  skipErase = true;
  EXPECT_EQ(Format("NTFS", ASSUME_YES), RETURNED);
  EXPECT_EQ(console.Raw(), "");
  EXPECT_EQ(FormatLog(), "/c|FORMAT E:|\nfree\n");
}

}  // namespace
}  // namespace erasetest
