// Raw transfers that cannot start or that stop: the message, the status, and that no byte
// outside what was moved changes, on the card or in the file.
#include <filesystem>

#include "commands/transferdata.h"
#include "transferfixture.h"

namespace {

using namespace transfertest;

// Tests look for the last place of this label and compare from there to the end of the text, so
// nothing may follow the message. If the label is missing, substr throws and the test fails.
const std::string ERROR_LABEL = "\nERROR:   ";

// ---- Ranges refused before anything moves ----

struct RefusedCase {
  const char* name;
  uint16_t readDirection;
  uint32_t address;
  uint32_t length;
  size_t fileLength;  // of the data file that exists beforehand
  // 49 when the offset is not within the card, 50 when the offset is fine but the length does not
  // fit.
  int status;
};

// The offset 0x18000 is already outside, because the last byte is at 0x17FFF. 0x17000 plus 0x1001
// is 0x18001, one byte too many, and from 0x17F00 only 0x100 bytes are left for a file of 0x200.
// The wrapping cases need care in the check: 0x10 plus 0xFFFFFFF8 is 8 in 32 bits, which would
// look like a range within the card. A write is also limited by its file, so 0x41 bytes from a
// file of 0x40 are refused.
const RefusedCase REFUSED_CASES[] = {
    {"read at the card size", CARD_TO_FILE, 0x18000, WHOLE, 0x40, 49},
    {"read beyond the card", CARD_TO_FILE, 0x20000, 0x10, 0x40, 49},
    {"read past the card's end", CARD_TO_FILE, 0x17000, 0x1001, 0x40, 50},
    {"read whose sum wraps", CARD_TO_FILE, 0x10, 0xFFFFFFF8, 0x40, 50},
    {"write at the card size", FILE_TO_CARD, 0x18000, WHOLE, 0x40, 49},
    {"write of a file longer than the space", FILE_TO_CARD, 0x17F00, WHOLE, 0x200, 50},
    {"write longer than the file", FILE_TO_CARD, 0, 0x41, 0x40, 50},
    {"write whose sum wraps", FILE_TO_CARD, 0x100, 0xFFFFFF80, 0x40, 50},
};

TEST_F(TransferTest, RangesThatDoNotFitChangeNeitherCardNorFile) {
  for (const RefusedCase& c : REFUSED_CASES) {
    SCOPED_TRACE(c.name);
    const Bytes card = Pattern(0x18000, 1);
    UseCard("sram", card);
    const Bytes file = Pattern(c.fileLength, 2);
    WriteBytes("data.bin", file);
    console.Clear();

    EXPECT_EQ(Transfer("data.bin", c.address, c.length, c.readDirection), c.status);
    const std::string text = c.status == 49
                                 ? "The card offset for transfer is larger as the card size.\n"
                                 : "Can not transfer the required number of bytes.\n";
    EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)), ERROR_LABEL + text);
    EXPECT_EQ(Image(), card);
    // An existing data file is never emptied by a transfer that cannot start.
    EXPECT_EQ(ReadBytes("data.bin"), file);
    EXPECT_TRUE(Calls("ZORPReadCommonMemory").empty());
    EXPECT_TRUE(Calls("ZORPWriteCommonMemory").empty());
  }
}

TEST_F(TransferTest, ReadThatCannotStartMakesNoFileAndAsksNothingMore) {
  UseCard("sram", {});
  // This file exists beforehand, so a transfer that asked about overwriting before it checked the
  // range would be noticed. new.bin covers the other half, a file created too early.
  WriteBytes("kept.bin", Pattern(5, 3));
  struct Case {
    const char* file;
    uint32_t address;
    uint32_t length;
    int status;
  };
  const Case cases[] = {
      {"new.bin", 0x18000, WHOLE, 49},
      {"kept.bin", 0x18000, WHOLE, 49},
      {"kept.bin", 0x17FFF, 2, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    console.Clear();
    console.Type("y");  // "Continue?" only: a further query would be declined (41)
    // The last argument is 0 here so that the command asks its question; the other transfers in
    // these tests do not need a typed answer.
    EXPECT_EQ(Transfer(c.file, c.address, c.length, CARD_TO_FILE, 0), c.status);
    EXPECT_EQ(Shown().find("Overwrite?"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("new.bin")));
  EXPECT_EQ(ReadBytes("kept.bin"), Pattern(5, 3));
}

// ---- Steps that fail in the loop ----

struct StepFaultCase {
  const char* name;
  const char* card;
  uint16_t readDirection;
  // Card settings that make a step fail, given to UseCard with the contents.
  const char* knob;
  int status;
  const char* text;
  // Whole chunks only: a chunk that fails leaves nothing behind, neither in the file nor on the
  // card.
  size_t moved;  // bytes that reached the file or the card before the failure
};

// The counts follow from chunks of 0x8000 bytes. A read fault at 0x9000 lies in the second chunk,
// so only the first reaches the file. A write fault at 0x10000 hits the third chunk, after two
// were written. Pulling the card after 1 or 2 steps leaves 0x8000 or 0x10000 bytes moved in the
// same way.
const StepFaultCase STEP_FAULT_CASES[] = {
    {"card read fails", "sram", CARD_TO_FILE, "read_fails_at = 0x9000\n", 47,
     "The card reading failure.\n", 0x8000},
    {"card write fails", "ata", FILE_TO_CARD, "write_fails_at = 0x10000\n", 45,
     "The card writing failure.\n", 0x10000},
    {"card write fails on the first chunk", "sram", FILE_TO_CARD, "write_fails_at = 0\n", 45,
     "The card writing failure.\n", 0},
    {"card pulled while reading", "sram", CARD_TO_FILE, "removed_after = 1\n", 35,
     "Card has been removed!\n", 0x8000},
    {"card pulled while writing", "flash", FILE_TO_CARD, "removed_after = 2\n", 35,
     "Card has been removed!\n", 0x10000},
    // The pulled card is named even where the read would have failed anyway.
    {"card pulled at a failing read", "ata", CARD_TO_FILE,
     "removed_after = 1\nread_fails_at = 0x8000\n", 35, "Card has been removed!\n", 0x8000},
};

TEST_F(TransferTest, FailedStepKeepsWhatMovedAndEndsTheProgressLine) {
  for (const StepFaultCase& c : STEP_FAULT_CASES) {
    SCOPED_TRACE(c.name);
    // The one flash case here writes, and programming flash can only clear bits. From erased bytes
    // of 0xFF the card ends up with the file's data itself.
    const bool erasedFlash = std::string(c.card) == "flash";
    const Bytes card = erasedFlash ? Bytes(0x18000, 0xFF) : Pattern(0x18000, 1);
    UseCard(c.card, card, c.knob);
    const Bytes file = Pattern(0x18000, 2);
    WriteBytes("data.bin", file);
    console.Clear();

    EXPECT_EQ(Transfer("data.bin", 0, WHOLE, c.readDirection), c.status);
    if (c.readDirection == CARD_TO_FILE) {
      // The old 0x18000 bytes of the file are gone and just the chunks read before the fault are
      // there: a failed read does not bring the former file back.
      EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0, c.moved));
      EXPECT_EQ(Image(), card);
    } else {
      Bytes expected = card;
      // Only the front part is replaced. The rest of the card, including the range of the failed
      // chunk, must still hold its old bytes.
      std::copy(file.begin(), file.begin() + c.moved, expected.begin());
      EXPECT_EQ(Image(), expected);
      EXPECT_EQ(ReadBytes("data.bin"), file);
      EXPECT_EQ(Calls("ZORPSetFlagMediaInfoChanged").size(), 1u);  // also after a failure
    }
    // Progress cleared neither by "Data was transfered." nor by the clearing blanks: the
    // line is ended, then the error follows.
    const std::string shown = Shown();
    EXPECT_EQ(shown.find("Data was transfered."), std::string::npos);
    EXPECT_EQ(shown.find(PROGRESS_CLEARED), std::string::npos);
    // The four backspaces belong to the last percentage shown. They leave the cursor on the
    // progress line, so a newline is needed before the error, which brings its own newline as
    // well.
    const std::string ending = "\b\b\b\b\n" + ERROR_LABEL + c.text;
    // Stops the test on a text that is too short, as the unsigned subtraction below would
    // otherwise wrap around.
    ASSERT_GE(shown.size(), ending.size());
    EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
    EXPECT_EQ(console.pagingOn, 1);
    EXPECT_EQ(console.pageLines, 0);
  }
}

TEST_F(TransferTest, BreakStopsAfterTheStepWithoutWritingTheChunkRead) {
  for (uint16_t direction : {CARD_TO_FILE, FILE_TO_CARD}) {
    SCOPED_TRACE(direction == CARD_TO_FILE ? "read" : "write");
    const Bytes card = Pattern(0x18000, 1);
    UseCard("sram", card);
    WriteBytes("data.bin", Pattern(0x18000, 2));
    console.Clear();
    BreakRequested = 1;  // Ctrl+C pressed as the loop begins

    EXPECT_EQ(Transfer("data.bin", 0, WHOLE, direction), 41);
    // The flag is global and would otherwise stop the second direction's transfer and any later
    // test as well.
    BreakRequested = 0;
    EXPECT_EQ(Image(), card);
    // The data file of a read is already emptied when the loop begins, and the chunk read before
    // the break is dropped, so it ends up empty. The source file of a write stays whole.
    EXPECT_EQ(ReadBytes("data.bin"), direction == CARD_TO_FILE ? Bytes() : Pattern(0x18000, 2));
    // The break is noticed between the two halves of a chunk. A read has made its one card call by
    // then, while a write has only read from the file and never reaches the card.
    EXPECT_EQ(Calls("ZORPReadCommonMemory").size(), direction == CARD_TO_FILE ? 1u : 0u);
    EXPECT_TRUE(Calls("ZORPWriteCommonMemory").empty());
    const std::string ending = Percent(0) + "\n" + ERROR_LABEL + "Operation aborted by user.\n";
    EXPECT_EQ(Shown().substr(Shown().size() - ending.size()), ending);
  }
}

// ---- The data file ----

TEST_F(TransferTest, DataFilesThatCannotBeOpened) {
  // A directory is refused in both directions. Opening one for reading can succeed on Linux, so
  // the expected 42 asks for more than noticing a missing file.
  std::filesystem::create_directory(Path("sub"));
  struct OpenCase {
    const char* name;
    uint16_t readDirection;
    int status;
    const char* text;
  };
  const OpenCase cases[] = {
      {"sub", CARD_TO_FILE, 43, "Can not open file '%s' to write.\n"},
      {"nodir/data.bin", CARD_TO_FILE, 43, "Can not open file '%s' to write.\n"},
      {"missing.bin", FILE_TO_CARD, 42, "Can not open file '%s' to read.\n"},
      {"sub", FILE_TO_CARD, 42, "Can not open file '%s' to read.\n"},
  };
  const Bytes card = Pattern(0x18000, 1);
  UseCard("sram", card);
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    EXPECT_EQ(Transfer(c.name, 0, WHOLE, c.readDirection), c.status);
    std::string text = c.text;
    // The message names the file by its full path, not by the short name from the table.
    text.replace(text.find("%s"), 2, Path(c.name));
    EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)), ERROR_LABEL + text);
  }
  EXPECT_EQ(Image(), card);
  EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
}

TEST_F(TransferTest, FileWithoutALengthIsWrittenOnlyWithALength) {
  UseCard("sram", Pattern(0x18000, 1));
  // WHOLE takes the length from the file, and a device has none to offer, so the run ends with 27
  // before anything moves.
  EXPECT_EQ(Transfer("/dev/null", 0, WHOLE, FILE_TO_CARD), 27);
  EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)),
            ERROR_LABEL + "Can't detect length of '/dev/null'\n");
  // With /L the device is read, and it has nothing to give.
  console.Clear();
  EXPECT_EQ(Transfer("/dev/null", 0, 0x10, FILE_TO_CARD), 48);
  EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)),
            ERROR_LABEL + "The file reading failure.\n");
  EXPECT_EQ(Image(), Pattern(0x18000, 1));
}

TEST_F(TransferTest, FullDiskFailsTheFileWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  UseCard("sram", {});
  // Every write to /dev/full fails for lack of space, but 0x10 bytes fit into the stream's buffer
  // and the failure appears only when that is flushed. 0x9000 bytes are too many to be held back.
  // Both must give 46, so the result of the flush or close matters as much as that of the write.
  for (uint32_t length : {0x10u, 0x9000u}) {  // buffered by the stream, or not
    console.Clear();
    EXPECT_EQ(Transfer("/dev/full", 0, length, CARD_TO_FILE), 46) << length;
    EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)),
              ERROR_LABEL + "The file writing failure.\n");
  }
}

// Streams open the wrong way round: each file step fails at once.
TEST_F(TransferTest, FileStepFailuresAreFileErrors) {
  struct StreamCase {
    uint16_t readDirection;
    // Append mode is used for the stream that cannot be read because "wb" would empty the file on
    // opening, and the comparison at the end expects its 0x100 bytes unchanged.
    const char* mode;
    int status;
    const char* text;
  };
  const StreamCase cases[] = {
      {CARD_TO_FILE, "rb", 46, "The file writing failure.\n"},
      {FILE_TO_CARD, "ab", 48, "The file reading failure.\n"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.mode);
    const Bytes card = Pattern(0x18000, 1);
    UseCard("sram", card);
    WriteBytes("data.bin", Pattern(0x100, 2));
    std::FILE* file = std::fopen(Path("data.bin").c_str(), c.mode);
    ASSERT_NE(file, nullptr);
    console.Clear();
    // TransferData is called without the command that normally prepares the card, so the volume
    // must be opened and locked here first.
    const int status = EndStatusOf([&] {
      ASSERT_EQ(ZORPOpenTARNEXVolume(5), 1u);
      ASSERT_EQ(ZORPLockTARNEXVolume(5), 1u);
      TransferData(file, 5, c.readDirection, 0x100, 0, Context());  // closes the file
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)), ERROR_LABEL + c.text);
    EXPECT_EQ(Image(), card);
    EXPECT_EQ(ReadBytes("data.bin"), Pattern(0x100, 2));
  }
}

// ---- The card ----

struct CardFaultCase {
  const char* name;
  const char* card;
  uint16_t readDirection;
  // Settings of the card itself, while the services field below changes how the clients and their
  // requests behave. UseCard takes them in this order.
  const char* knob;
  const char* services;
  int status;
  const char* text;
};

// None of these depends on the range or the data file; the card or its client is refused first.
// The 19 given to the failing identify request comes back in the message as 0019h. The missing
// flash client ends the run for an SRAM card too, since the card size is asked of that client
// whatever the card.
const CardFaultCase CARD_FAULT_CASES[] = {
    {"write-protected card", "sram", FILE_TO_CARD, "write_protect = yes\n", "", 40,
     "Card in the socket 0 is write protected.\n"},
    {"card kind without memory access", "other", CARD_TO_FILE, "", "", 31,
     "This function is not supported for the card in the socket 0\n"},
    {"identify status not 0", "ata", CARD_TO_FILE, "identify_status = 1\n", "", 30,
     "Unable to retrieve drive parameters\n"},
    {"identify request fails", "flash", FILE_TO_CARD, "", "fail_request = AB=19\n", 28,
     "CS return error code: 0019h\nCan't get Identify Card information.\n\n"},
    {"no flash client, also for an SRAM card", "sram", CARD_TO_FILE, "", "clients = TARNEX MIRVA\n",
     17, "BRENNIK is not installed.\n"},
};

TEST_F(TransferTest, CardsThatCannotBeTransferredEndTheRunUntouched) {
  for (const CardFaultCase& c : CARD_FAULT_CASES) {
    SCOPED_TRACE(c.name);
    const Bytes card = Pattern(0x18000, 1);
    UseCard(c.card, card, c.knob, c.services);
    // The file exists for the read cases too. It has to keep its contents, so a read must not open
    // it for writing until the card has passed its checks.
    WriteBytes("data.bin", Pattern(0x100, 2));
    console.Clear();
    EXPECT_EQ(Transfer("data.bin", 0, WHOLE, c.readDirection), c.status);
    EXPECT_EQ(Shown().substr(Shown().rfind(ERROR_LABEL)), ERROR_LABEL + c.text);
    EXPECT_EQ(Image(), card);
    EXPECT_EQ(ReadBytes("data.bin"), Pattern(0x100, 2));
  }
}

TEST_F(TransferTest, WriteProtectedCardCanStillBeRead) {
  const Bytes card = Pattern(0x18000, 1);
  UseCard("sram", card, "write_protect = yes\n");
  // The same setting ends a write with 40, so the protection must be checked for that direction
  // only.
  EXPECT_EQ(Transfer("data.bin", 0, WHOLE, CARD_TO_FILE), RETURNED);
  EXPECT_EQ(ReadBytes("data.bin"), card);
}

}  // namespace
