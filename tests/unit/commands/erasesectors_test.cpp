// The erase command on ATA and SRAM cards: zeros written sector by sector, the checks and
// queries before, the faults during the loop and what every way out leaves behind.
#include "commands/erasecard.h"
#include "erasefixture.h"

namespace erasetest {
namespace {

// Test cards are sized in 512-byte sectors, and the small one is 8 * 512 = 4096 bytes, which the
// hand-written bay texts below spell as size = 4K. The two must stay equal, or the image
// comparisons no longer cover the whole card.
constexpr uint32_t SECTOR = 512;
constexpr uint32_t SMALL_CARD = 8 * SECTOR;

const std::string FORMAT_ADVICE = "You have to use FORMAT to continue using this card.\n";
const std::string FDISK_ADVICE =
    "You have to use FDISK or/and FORMAT to continue using this card.\n";

// Joins the percent shown before any sector is done with the one after each sector up to and
// including upTo, so upTo + 1 steps. The division rounds down: for 8 sectors the steps are 0, 12,
// 25, 37, 50, 62, 75, 87 and 100.
std::string PercentSteps(uint32_t sectors, uint32_t upTo) {
  std::string text;
  for (uint32_t done = 0; done <= upTo; ++done) text += Percent(done * 100 / sectors);
  return text;
}

class SectorErase : public EraseTest {
 protected:
  // Clears the console first, so that Shown() afterwards holds the text of this run alone, even
  // when a test erases twice. Target 0 stands for socket 0.
  int Erase(uint16_t assumeYes = ASSUME_YES, CardTarget target = 0) {
    console.Clear();
    return EndStatusOf([&] { EraseCard(target, unitLimit, Context(assumeYes)); });
  }

  // What every way out of the sector loop leaves: the volume closed by the command, the
  // card free for others, the drive flag back at what it held (0) before.
  // A pulled card answers no request, so its flag cannot be looked at.
  void ExpectCleanedUp(bool cardThere = true) {
    // Compares the whole list, so a second close or a close that returns something else fails too.
    // Calls() matches the name up to its bracket, which keeps ZORPCloseTARNEXVolumes out of this
    // list.
    EXPECT_EQ(Calls("ZORPCloseTARNEXVolume"),
              std::vector<std::string>{"ZORPCloseTARNEXVolume(drive=5) = 0x1"});
    EXPECT_TRUE(ImageLockFree());
    size_t flagRequests = 0;
    // One request sets the flag and one gives it back. They are counted before the request below,
    // which would add a third to the trace.
    for (const std::string& line : Calls("DoCS"))
      if (line.find("subfunction=0xAA") != std::string::npos) ++flagRequests;
    EXPECT_EQ(flagRequests, 2u);
    if (cardThere) {
      // The request answers the value held until then, so sending 0 both reads the flag and leaves
      // it at 0.
      EXPECT_EQ(DriveFlagRequest(DRIVE_E, 0), 0) << "drive flag not given back";
    }
  }
};

TEST_F(SectorErase, ZerosEverySectorAndGivesTheAdviceOfTheIndicator) {
  // The advice follows the geometry indicator: 1 asks for FDISK, while 2 and the default ask for
  // FORMAT. The value 0x101 has a low byte of 1 and still gets the FORMAT advice.
  const struct {
    const char* card;
    const char* extra;
    const std::string& advice;
  } table[] = {
      {"sram", "", FORMAT_ADVICE},
      {"ata", "geometry_indicator = 1\n", FDISK_ADVICE},
      {"ata", "geometry_indicator = 2\n", FORMAT_ADVICE},
      {"sram", "geometry_indicator = 0x101\n", FORMAT_ADVICE},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.card) + " " + row.extra);
    UseCard(row.card, SectorPattern(SMALL_CARD), row.extra);
    EXPECT_EQ(Erase(), RETURNED);
    EXPECT_EQ(Image(), Bytes(SMALL_CARD, 0));
    EXPECT_EQ(Shown(), ERASING + PercentSteps(8, 8) + CLEARED + "\n" + ResetShown(0) +
                           "Total 8 sectors were erased.\n" + row.advice);
    // One write for each of the 8 sectors: sectors are neither grouped nor written twice.
    EXPECT_EQ(Calls("ZORPWriteCommonMemory").size(), 8u);
    ExpectCleanedUp();
    cardbay::ReloadBay();
  }
}

TEST_F(SectorErase, AnsweredQueryThenErasesAndUnitLimitDoesNotApply) {
  UseCard("sram", SectorPattern(SMALL_CARD));
  // On a FLASH card this limit would end the erase after two units. Here all 8 sectors must still
  // become zero.
  unitLimit = 2;
  Answer("y");
  EXPECT_EQ(Erase(ASK), RETURNED);
  EXPECT_EQ(Image(), Bytes(SMALL_CARD, 0));
  EXPECT_EQ(Shown(), WarningShown(0, 'Y') + ERASING + PercentSteps(8, 8) + CLEARED + "\n" +
                         ResetShown(0) + "Total 8 sectors were erased.\n" + FORMAT_ADVICE);
}

TEST_F(SectorErase, RefusedBeforeTheCardIsTouched) {
  // Rows with a "y" ready but no warning in their text are refused before the query, the others
  // only after it. In the size rows 128 * 256 * 256 sectors of 512 bytes are exactly 2^32 bytes.
  // The product 65535 * 65535 * 65535 would wrap in 32 bits to 196607 sectors, a believable size,
  // so the row catches a check made after wrapping.
  const struct {
    const char* name;
    const char* card;
    const char* socketExtra;
    const char* servicesExtra;
    const char* keys;  // null: no console to answer
    int status;
    std::string shown;
  } table[] = {
      {"declined", "sram", "", "", "n", 41,
       WarningShown(0, 'N') + ErrorShown("Operation aborted by user.\n")},
      {"nobody to answer", "ata", "", "", nullptr, 41,
       WarningShown(0, 'N') + ErrorShown("Operation aborted by user.\n")},
      {"write protected", "sram", "write_protect = yes\n", "", "y", 40,
       ErrorShown("Card in the socket 0 is write protected.\n")},
      {"identify status", "ata", "identify_status = 5\n", "", "y", 30,
       ErrorShown("Unable to retrieve drive parameters\n")},
      {"identify request fails", "sram", "", "fail_request = AB=05\n", "y", 28,
       ErrorShown("CS return error code: 0005h\nCan't get Identify Card information.\n\n")},
      {"geometry request fails", "sram", "", "fail_request = A7=05\n", "y", 28,
       ErrorShown("CS return error code: 0005h\nCan't get card parameters required for "
                  "erasing.\n\n")},
      // Unsupported only once the query has been answered.
      {"other card", "other", "", "", "y", 31,
       WarningShown(0, 'Y') +
           ErrorShown("This function is not supported for the card in the socket 0\n")},
      {"other card declined", "other", "", "", "n", 41,
       WarningShown(0, 'N') + ErrorShown("Operation aborted by user.\n")},
      // A geometry of no sectors, or of 4 GiB and more, has no size to erase by.
      {"no sectors", "sram", "geometry = 0 0 0\n", "", "y", 30,
       WarningShown(0, 'Y') + ErrorShown("Unable to retrieve drive parameters\n")},
      {"one factor zero", "ata", "geometry = 8 0 1\n", "", "y", 30,
       WarningShown(0, 'Y') + ErrorShown("Unable to retrieve drive parameters\n")},
      {"4 GiB", "ata", "geometry = 128 256 256\n", "", "y", 30,
       WarningShown(0, 'Y') + ErrorShown("Unable to retrieve drive parameters\n")},
      {"beyond 4 GiB", "ata", "geometry = 65535 65535 65535\n", "", "y", 30,
       WarningShown(0, 'Y') + ErrorShown("Unable to retrieve drive parameters\n")},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const Bytes before = SectorPattern(SMALL_CARD);
    WriteBytes("socket0.img", before);
    std::remove(Path("calls.log").c_str());
    // The bay text is put together here because UseCard cannot add lines to the services section,
    // where fail_request belongs.
    UseBay(std::string("[services]\nsockets = 1\ntrace = calls.log\n") + row.servicesExtra +
           "\n[socket 0]\ncard = " + row.card + "\nimage = socket0.img\nsize = 4K\ndrive = E\n" +
           row.socketExtra);
    // Key input stays on from the row before, so the row without keys has to turn it off. Answer()
    // also replaces a key left over from a row that never reached its query.
    console.SetKeyInput(row.keys != nullptr);
    if (row.keys) Answer(row.keys);
    EXPECT_EQ(Erase(ASK), row.status);
    EXPECT_EQ(Shown(), row.shown);
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(Calls("ZORPWriteCommonMemory").empty());
    // The run's end released the volume.
    EXPECT_EQ(Calls("ZORPCloseTARNEXVolumes").size(), 1u);
    EXPECT_TRUE(ImageLockFree());
  }
}

// 128 * 255 * 257 sectors are 8388480, or 4294901760 bytes, which is 65536 short of 2^32. With 256
// and 256 the size is 2^32 itself, and the call ends the run with status 30 instead of returning a
// size.
TEST_F(SectorErase, LargestSizeThatFitsIsAccepted) {
  DriveGeometryReply geometry;
  geometry.factors[0] = 128;
  geometry.factors[1] = 255;
  geometry.factors[2] = 257;
  EXPECT_EQ(SectorEraseSize(geometry), 128u * 255 * 257 * 512);
  geometry.factors[1] = 256;
  geometry.factors[2] = 256;
  EXPECT_EQ(EndStatusOf([&] { SectorEraseSize(geometry); }), 30);
}

TEST_F(SectorErase, FaultsDuringTheLoop) {
  constexpr uint32_t TWENTY = 20 * SECTOR;
  // Offsets are in bytes: 512 makes sectors 1, 2 and 3 fail in turn, so only sector 0 is zeroed,
  // while 9728 = 19 * 512 hits just the last of 20 sectors. Runs that stop early show no clearing
  // of the line before the line feed, unlike runs that reach the end.
  const struct {
    const char* name;
    const char* extra;
    uint32_t size;
    bool breakRequested;
    int status;
    uint32_t zeroedSectors;
    std::string shown;
  } table[] = {
      // The very first sector: the card is unusable.
      {"sector 0 fails", "write_fails_at = 0\n", SMALL_CARD, false, 39, 0,
       ERASING + Percent(0) + "\n" + ResetShown(0) +
           ErrorShown("Sector 0 bad - disk unusable or card is write protected.\n")},
      // A pulled card is reported rather than the failed write; the reset is still made.
      {"card pulled", "removed_after = 3\n", SMALL_CARD, false, 35, 3,
       ERASING + PercentSteps(8, 3) + "\n" + ResetShown(0) +
           ErrorShown("Card has been removed!\n")},
      // 20 sectors: 2 bad ones are 10 percent, so the third failure gives up.
      {"too many bad sectors", "write_fails_at = 512\n", TWENTY, false, 38, 1,
       ERASING + PercentSteps(20, 3) + "\n" + ResetShown(0) + "2 bad sector(s) were detected.\n" +
           ErrorShown("Too many errors. Card may be physically damaged!\n")},
      {"one bad sector", "write_fails_at = 9728\n", TWENTY, false, RETURNED, 19,
       ERASING + PercentSteps(20, 20) + CLEARED + "\n" + ResetShown(0) +
           "Total 20 sectors were erased.\n1 bad sector(s) were detected.\n" + FORMAT_ADVICE},
      // Ctrl+C is seen after the sector in hand.
      {"break", "", SMALL_CARD, true, 41, 1,
       ERASING + Percent(0) + "\n" + ResetShown(0) + ErrorShown("Operation aborted by user.\n")},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const Bytes before = SectorPattern(row.size);
    UseCard("sram", before, row.extra);
    BreakRequested = row.breakRequested ? 1 : 0;
    EXPECT_EQ(Erase(), row.status);
    EXPECT_EQ(Shown(), row.shown);
    // Zeroed sectors always form one run from the start of the card, and everything behind them
    // must keep its pattern.
    EXPECT_EQ(Image(), Filled(before, 0, row.zeroedSectors * SECTOR, 0));
    // Status 35 is the pulled card, the one row whose drive flag cannot be asked for afterwards.
    ExpectCleanedUp(row.status != 35);
    // The socket is reset exactly once, whether the loop finished or broke off.
    EXPECT_EQ(Calls("ZORPForceMediaChange").size(), 1u);
    BreakRequested = 0;
    cardbay::ReloadBay();
  }
}

TEST_F(SectorErase, DriveLetterTargetNamesTheSocketOfThatDrive) {
  UseBay(
      "[services]\nsockets = 2\ntrace = calls.log\n\n[socket 1]\ncard = sram\n"
      "image = socket0.img\nsize = 4K\ndrive = F\n");
  WriteBytes("socket0.img", SectorPattern(SMALL_CARD));
  cardbay::ReloadBay();
  // Targets count drive letters from A = 0, so 5 is F here, whereas DRIVE_E, the number the
  // library calls take, is also 5. No keys were given, so the query is declined at once.
  EXPECT_EQ(Erase(ASK, TARGET_DRIVE | 5), 41);
  EXPECT_EQ(Shown(), WarningShown(1, 'N') + ErrorShown("Operation aborted by user.\n"));
  EXPECT_EQ(Erase(ASSUME_YES, TARGET_DRIVE | 5), RETURNED);
  EXPECT_EQ(Image(), Bytes(SMALL_CARD, 0));
  EXPECT_EQ(Shown(), ERASING + PercentSteps(8, 8) + CLEARED + "\n" + ResetShown(1) +
                         "Total 8 sectors were erased.\n" + FORMAT_ADVICE);
}

// Silence changes only the output: status and image are those of a run that shows its text. In the
// last row 3584 = 7 * 512 makes the last of 8 sectors fail, and this single bad sector is accepted
// although it is 12.5 percent of the card.
TEST_F(SectorErase, SilentShowsNothing) {
  const struct {
    const char* extra;
    int status;
    Bytes after;
  } table[] = {
      {"", RETURNED, Bytes(SMALL_CARD, 0)},
      {"write_fails_at = 0\n", 39, SectorPattern(SMALL_CARD)},
      {"write_fails_at = 3584\n", RETURNED, Filled(SectorPattern(SMALL_CARD), 0, 3584, 0)},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.extra);
    UseCard("ata", SectorPattern(SMALL_CARD), row.extra);
    SilentRun(true);
    EXPECT_EQ(Erase(), row.status);
    EXPECT_EQ(console.Raw(), "");
    EXPECT_EQ(Image(), row.after);
    cardbay::ReloadBay();
  }
}

// Cards around the limit of 20971520 bytes (40960 sectors), from which the erase asks a second
// time and counts sectors instead of percent.
class LargeCard : public SectorErase {};

// The minutes are the MiB divided by 4, rounded down: 20 gives 5, 64 gives 16, and 0x3FF00000
// bytes are 1023 MiB, giving 255 rather than 255.75. Each geometry multiplies out to the size
// beside it.
TEST_F(LargeCard, SecondQueryEstimatesAQuarterMinutePerMiB) {
  const struct {
    uint32_t size;
    const char* geometry;
    int minutes;
  } table[] = {
      {20971520, "geometry = 40960 1 1\n", 5},
      {67108864, "geometry = 2048 64 1\n", 16},
      {0x3FF00000, "geometry = 65472 32 1\n", 255},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.size);
    UseCard("ata", {}, row.geometry, row.size);
    // Yes to the warning, no to the estimate, so the run ends before a long erase begins.
    Answer("yn");
    EXPECT_EQ(Erase(ASK), 41);
    EXPECT_EQ(Shown(), WarningShown(0, 'Y') +
                           "Depending from your PC's speed Erase process can "
                           "take up to " +
                           std::to_string(row.minutes) +
                           " min. of time.\nProceed with Erase?N\n\n" +
                           ErrorShown("Operation aborted by user.\n"));
    EXPECT_TRUE(Calls("ZORPWriteCommonMemory").empty());
    // With no image given, UseCard writes none, so the file of this size would still be there for
    // the next row.
    std::remove(Path("socket0.img").c_str());
    cardbay::ReloadBay();
  }
}

TEST_F(LargeCard, CountsSectorsInsteadOfPercent) {
  constexpr uint32_t SIZE = 20971520;
  UseCard("sram", {}, "geometry = 40960 1 1\n", SIZE);
  Answer("yy");
  EXPECT_EQ(Erase(ASK), RETURNED);
  const std::string shown = Shown();
  // Only the beginning and the end are compared, as the text between holds a count for each of the
  // 40960 sectors. The line is cleared twice before the first count.
  const std::string head = WarningShown(0, 'Y') +
                           "Depending from your PC's speed Erase process can take up to 5 min. "
                           "of time.\nProceed with Erase?Y\n\n" +
                           ERASING + CLEARED + CLEARED + "1 sectors from total 40960 erased." +
                           CLEARED + "2 sectors from total 40960 erased.";
  const std::string tail = CLEARED + "40960 sectors from total 40960 erased." + CLEARED + "\n" +
                           ResetShown(0) + "Total 40960 sectors were erased.\n" + FORMAT_ADVICE;
  EXPECT_EQ(shown.substr(0, head.size()), head);
  ASSERT_GE(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  EXPECT_EQ(shown.find('%'), std::string::npos);
  EXPECT_EQ(Calls("ZORPWriteCommonMemory").size(), 40960u);
}

TEST_F(LargeCard, OneSectorLessAsksOnceAndShowsPercent) {
  // 40959 * 512 bytes, the largest whole number of sectors below the limit.
  constexpr uint32_t SIZE = 20971008;
  UseCard("ata", {}, "geometry = 40959 1 1\n", SIZE);
  Answer("y");
  EXPECT_EQ(Erase(ASK), RETURNED);
  const std::string shown = Shown();
  // The percent is shown after every sector even when unchanged: 0 before the first, and 1 * 100 /
  // 40959 is 0 again. At the end 40958 sectors still round down to 99, so 100 appears once.
  const std::string head = WarningShown(0, 'Y') + ERASING + Percent(0) + Percent(0);
  const std::string tail = Percent(99) + Percent(100) + CLEARED + "\n" + ResetShown(0) +
                           "Total 40959 sectors were erased.\n" + FORMAT_ADVICE;
  EXPECT_EQ(shown.substr(0, head.size()), head);
  ASSERT_GE(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  EXPECT_EQ(shown.find("Depending"), std::string::npos);
  EXPECT_EQ(shown.find("sectors from total"), std::string::npos);
  EXPECT_EQ(Image(), Bytes(SIZE, 0));
}

TEST_F(LargeCard, AssumedYesAsksNothing) {
  constexpr uint32_t SIZE = 20971520;
  UseCard("sram", {}, "geometry = 40960 1 1\n", SIZE);
  Answer("n");  // would decline, were anything asked
  EXPECT_EQ(Erase(ASSUME_YES), RETURNED);
  EXPECT_EQ(Shown().substr(0, ERASING.size() + 2 * CLEARED.size()), ERASING + CLEARED + CLEARED);
  EXPECT_EQ(Shown().find("Proceed"), std::string::npos);
  // The console uses up a key whenever the prompt appears, so the "n" still waiting proves that
  // neither query was shown.
  EXPECT_EQ(console.AnswersLeft(), 1u);
}

}  // namespace
}  // namespace erasetest
