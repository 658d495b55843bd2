// Raw transfers that run: the bytes that move, the text shown and the state left behind.
#include "commands/transferdata.h"
#include "transferfixture.h"

namespace {

using namespace transfertest;

struct CopyCase {
  const char* name;
  const char* card;
  // CARD_TO_FILE or FILE_TO_CARD.
  uint16_t readDirection;
  uint32_t address;
  uint32_t length;    // WHOLE: /L not given
  size_t fileLength;  // of the data file written onto the card
  // For WHOLE this is the rest of the card after the address on a read, and the file's length on a
  // write.
  size_t moved;       // bytes expected to move
};

// The ranges sit on the edges of the 0x8000-byte chunks and of the 0x18000-byte card. 0x8123 bytes
// need one full chunk and 0x123 more, and 0x8001 bytes leave a single byte for the second chunk.
// 0x17FFF plus 1 and 0x17000 plus 0x1000 both end exactly at 0x18000, the last end that is still
// allowed.
const CopyCase COPY_CASES[] = {
    {"read whole card", "flash", CARD_TO_FILE, 0, WHOLE, 0, 0x18000},
    {"read from an odd offset to the end", "sram", CARD_TO_FILE, 0x1235, WHOLE, 0,
     0x18000 - 0x1235},
    {"read odd range across chunks", "ata", CARD_TO_FILE, 0x101, 0x8123, 0, 0x8123},
    {"read last byte", "ata", CARD_TO_FILE, 0x17FFF, 1, 0, 1},
    {"write whole file", "sram", FILE_TO_CARD, 0x300, WHOLE, 0x9000, 0x9000},
    {"write less than the file", "ata", FILE_TO_CARD, 0x10, 0x777, 0x2000, 0x777},
    {"write to the card's end", "sram", FILE_TO_CARD, 0x17000, WHOLE, 0x1000, 0x1000},
    {"write odd range onto flash", "flash", FILE_TO_CARD, 0x8001, 0x8001, 0x8001, 0x8001},
};

TEST_F(TransferTest, BytesOfTheRangeMoveAndNoOthers) {
  for (const CopyCase& c : COPY_CASES) {
    SCOPED_TRACE(c.name);
    // Flash starts erased so that programming shows the data itself.
    const Bytes card = std::string(c.card) == "flash" && c.readDirection == FILE_TO_CARD
                           ? Bytes(0x18000, 0xFF)
                           : Pattern(0x18000, 1);
    UseCard(c.card, card);
    // Read cases have a file length of 0, so an empty data file is already there and the transfer
    // has to fill it.
    const Bytes file = Pattern(c.fileLength, 2);
    WriteBytes("data.bin", file);

    ASSERT_EQ(Transfer("data.bin", c.address, c.length, c.readDirection), RETURNED) << Shown();
    if (c.readDirection == CARD_TO_FILE) {
      // The comparison covers the length too, so a file with extra bytes at its end fails as well.
      EXPECT_EQ(ReadBytes("data.bin"), Slice(card, c.address, c.moved));
      EXPECT_EQ(Image(), card);
    } else {
      Bytes expected = card;
      // Starting from the old card contents and replacing only the range makes a changed byte
      // before or after it show up. The moved count must not exceed the file length, as the copy
      // reads that many bytes from the file pattern.
      std::copy(file.begin(), file.begin() + c.moved, expected.begin() + c.address);
      EXPECT_EQ(Image(), expected);
      EXPECT_EQ(ReadBytes("data.bin"), file);
    }
  }
}

TEST_F(TransferTest, CardIsReachedInChunksOfTheTransferBuffer) {
  UseCard("sram", Pattern(0x18000, 1));
  // 0x10001 bytes from 0x100 are two full chunks and one byte: they start at 0x100, 0x8100 and
  // 0x10100. The chunks count from the start of the range and are not aligned to card addresses.
  ASSERT_EQ(Transfer("data.bin", 0x100, 0x10001, CARD_TO_FILE), RETURNED);
  const std::vector<std::string> expected = {
      "ZORPReadCommonMemory(drive=5, offset=0x00000100, length=0x00008000) = 0x1",
      "ZORPReadCommonMemory(drive=5, offset=0x00008100, length=0x00008000) = 0x1",
      "ZORPReadCommonMemory(drive=5, offset=0x00010100, length=0x00000001) = 0x1",
  };
  EXPECT_EQ(Calls("ZORPReadCommonMemory"), expected);
  // The volume is given back when the command ends.
  EXPECT_EQ(Calls("ZORPCloseTARNEXVolume").size(), 1u);
}

TEST_F(TransferTest, FallbackBufferMovesTheSameBytesIn512ByteChunks) {
  const Bytes card = Pattern(0x18000, 1);
  UseCard("sram", card);
  std::FILE* file = std::fopen(Path("data.bin").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  uint8_t buffer[512];
  // The chunk loop is called directly, without the command around it, so the test opens and locks
  // the volume itself first.
  const int status = EndStatusOf([&] {
    const uint8_t drive = 5;
    ASSERT_EQ(ZORPOpenTARNEXVolume(drive), 1u);
    ASSERT_EQ(ZORPLockTARNEXVolume(drive), 1u);
    // The length comes before the card offset here, the other way round from Transfer. 0x500 bytes
    // from 0x20 make chunks of 0x200, 0x200 and 0x100. The test does not close the stream, so the
    // file comparison at the end relies on this call having passed on everything the stream had
    // buffered.
    TransferInChunks(file, drive, CARD_TO_FILE, 0x500, 0x20, buffer, sizeof buffer, nullptr,
                     Context());
  });
  ASSERT_EQ(status, RETURNED);
  const std::vector<std::string> expected = {
      "ZORPReadCommonMemory(drive=5, offset=0x00000020, length=0x00000200) = 0x1",
      "ZORPReadCommonMemory(drive=5, offset=0x00000220, length=0x00000200) = 0x1",
      "ZORPReadCommonMemory(drive=5, offset=0x00000420, length=0x00000100) = 0x1",
  };
  EXPECT_EQ(Calls("ZORPReadCommonMemory"), expected);
  EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0x20, 0x500));
}

TEST_F(TransferTest, ShowsHeaderLengthsAndProgressInPlace) {
  UseCard("sram", {});
  // 98304 bytes are three chunks of 32768, so the percentage moves after each third. It is rounded
  // down, which gives 66 and not 67 for the second.
  ASSERT_EQ(Transfer("data.bin", 0, WHOLE, CARD_TO_FILE), RETURNED);
  const std::string expected =
      "\n\n                 Transfer data from the card:\n"
      "=> Socket  0\n=> File   '" +
      Path("data.bin") +
      "'\n"
      "Transfer length: 98304 bytes.\nCard offset    : 0 bytes\nData transfer in progress..." +
      Percent(0) + Percent(33) + Percent(66) + Percent(100) + PROGRESS_CLEARED +
      "Data was transfered.\n\n";
  EXPECT_EQ(Shown(), expected);
}

TEST_F(TransferTest, WriteShowsItsOwnHeaderAndPercentOfAShortTransfer) {
  UseCard("ata", {});
  WriteBytes("data.bin", Pattern(1000, 3));
  // 1000 bytes fit into one chunk, so there is no percentage between 0 and 100. The offset 0x200
  // is shown in decimal, as 512.
  ASSERT_EQ(Transfer("data.bin", 0x200, WHOLE, FILE_TO_CARD), RETURNED);
  const std::string expected =
      "\n\n                 Transfer data to the card:\n"
      "=> Socket  0\n=> File   '" +
      Path("data.bin") +
      "'\n"
      "Transfer length: 1000 bytes.\nCard offset    : 512 bytes\nData transfer in progress..." +
      Percent(0) + Percent(100) + PROGRESS_CLEARED + "Data was transfered.\n\n";
  EXPECT_EQ(Shown(), expected);
}

TEST_F(TransferTest, OffsetsOf2GiBAndMoreAreShownUnsigned) {
  // Has to be set before UseCard for the card to get this size. At 3 GiB it leaves the offset
  // 0x80000000 within the card, where a signed 32-bit number would be shown as negative.
  cardSize_ = 0xC0000000;  // a sparse image: nothing of it is written
  UseCard("sram", {});
  ASSERT_EQ(Transfer("data.bin", 0x80000000, 16, CARD_TO_FILE), RETURNED);
  EXPECT_NE(Shown().find("Card offset    : 2147483648 bytes\n"), std::string::npos) << Shown();
  EXPECT_EQ(ReadBytes("data.bin"), Bytes(16, 0));
}

TEST_F(TransferTest, DriveLetterTargetNamesItsSocket) {
  const Bytes card = Pattern(0x18000, 4);
  UseCard("flash", card);
  // The target is a drive number marked with TARGET_DRIVE instead of a socket number, yet the
  // header has to name the socket.
  ASSERT_EQ(Transfer("data.bin", 0, 0x40, CARD_TO_FILE, 1, TARGET_DRIVE | 4), RETURNED);
  EXPECT_NE(Shown().find("=> Socket  0\n"), std::string::npos);
  EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0, 0x40));
}

TEST_F(TransferTest, WriteMarksTheMediaChangedAndReadDoesNot) {
  UseCard("sram", {});
  WriteBytes("data.bin", Pattern(0x100, 5));
  // The read comes first, while no write can have set the flag yet. It also replaces the
  // 0x100-byte data file with the whole card, so the write that follows sends 0x18000 bytes, which
  // fit exactly from offset 0.
  ASSERT_EQ(Transfer("data.bin", 0, WHOLE, CARD_TO_FILE), RETURNED);
  EXPECT_TRUE(Calls("ZORPSetFlagMediaInfoChanged").empty());
  ASSERT_EQ(Transfer("data.bin", 0, WHOLE, FILE_TO_CARD), RETURNED);
  EXPECT_EQ(Calls("ZORPSetFlagMediaInfoChanged"),
            std::vector<std::string>{"ZORPSetFlagMediaInfoChanged(drive=5) = 0x1"});
}

TEST_F(TransferTest, PagingIsOffDuringTheCommandAndPracticallyOffAfterIt) {
  UseCard("sram", {});
  console.pagingOn = 1;
  console.pageLines = 3;  // would pause within the header
  console.prompt = "-- MORE --";
  ASSERT_EQ(Transfer("data.bin", 0, 0x10, CARD_TO_FILE), RETURNED);
  EXPECT_EQ(Shown().find("-- MORE --"), std::string::npos) << Shown();
  // The switch has its old value again, but the page length stays 0 instead of going back to 3,
  // and so no page ever fills up. Callers cannot count on their page length after a transfer.
  EXPECT_EQ(console.pagingOn, 1);
  EXPECT_EQ(console.pageLines, 0);
}

TEST_F(TransferTest, ZeroLengthTransfersNothingAndShowsNoMore) {
  struct ZeroCase {
    const char* name;
    uint16_t readDirection;
    uint32_t length;
  };
  const ZeroCase cases[] = {
      {"read with /L:0", CARD_TO_FILE, 0},
      {"write with /L:0", FILE_TO_CARD, 0},
      {"write of an empty file", FILE_TO_CARD, WHOLE},
  };
  for (const ZeroCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes card = Pattern(0x18000, 6);
    UseCard("sram", card);
    // WHOLE marks the case of the empty file, where the zero length comes from the file and not
    // from /L.
    WriteBytes("data.bin", c.length == WHOLE ? Bytes() : Pattern(0x40, 7));
    const Bytes before = ReadBytes("data.bin");
    console.Clear();
    console.pagingOn = 1;
    console.pageLines = 0xFFFF;

    ASSERT_EQ(Transfer("data.bin", 0x10, c.length, c.readDirection), RETURNED);
    const std::string header = c.readDirection == CARD_TO_FILE
                                   ? "\n\n                 Transfer data from the card:\n"
                                   : "\n\n                 Transfer data to the card:\n";
    // The text ends after the file name: with nothing to move there is no length line, no progress
    // and no closing message.
    EXPECT_EQ(Shown(), header + "=> Socket  0\n=> File   '" + Path("data.bin") + "'\n");
    EXPECT_EQ(Image(), card);
    // A read of nothing leaves an empty file; a write leaves the file as it was.
    EXPECT_EQ(ReadBytes("data.bin"), c.readDirection == CARD_TO_FILE ? Bytes() : before);
    EXPECT_TRUE(Calls("ZORPReadCommonMemory").empty());
    EXPECT_TRUE(Calls("ZORPWriteCommonMemory").empty());
    // Unlike after a transfer that moves bytes, where the switch is back at 1 and only the page
    // length is 0.
    EXPECT_EQ(console.pagingOn, 0);  // stays off for the rest of the run
  }
}

TEST_F(TransferTest, SilentTransferShowsNothing) {
  const Bytes card = Pattern(0x18000, 8);
  UseCard("ata", card);
  SilentRun(true);
  WriteBytes("data.bin", Bytes(3, 0));  // overwritten without a word
  // 0x9000 bytes take two chunks, so a progress display that ignored the silent run would show up
  // here.
  ASSERT_EQ(Transfer("data.bin", 0x20, 0x9000, CARD_TO_FILE), RETURNED);
  EXPECT_EQ(console.Raw(), "");
  EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0x20, 0x9000));
}

}  // namespace
