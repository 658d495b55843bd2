// The identify screens drawn from given identify data.
#include "commands/identify.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/capturingstream.h"

namespace {

using IdentifyData = std::array<uint8_t, 128>;

// Stores the low byte first. The offset counts bytes, so callers that think in ATA words pass 2 *
// word; offset + 1 must stay below 128, as the array access is unchecked.
void Put16(IdentifyData& data, size_t offset, uint16_t value) {
  data[offset] = static_cast<uint8_t>(value);
  data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first, which also suits ATA values spread over two words: for words 60 and 61,
// word 60 receives the low 16 bits.
void Put32(IdentifyData& data, size_t offset, uint32_t value) {
  Put16(data, offset, static_cast<uint16_t>(value));
  Put16(data, offset + 2, static_cast<uint16_t>(value >> 16));
}

// ATA text as the drive stores it: two characters per word, the first in the high byte.
void PutAtaText(uint8_t* words, const std::string& text) {
  // Flipping the lowest bit of the index swaps the two bytes of each word: "AB" is stored as B, A.
  // A text of odd length puts its last character one byte past its own length, so the buffer needs
  // room for a full word.
  for (size_t i = 0; i < text.size(); ++i) words[i ^ 1] = static_cast<uint8_t>(text[i]);
}

// Counts the places where part occurs. Each search resumes one character after the last hit, so
// overlapping occurrences would be counted separately.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each test gets a new capturing stream and a context that is not silent. Tests that draw several
// screens clear the stream between rows, since it would otherwise collect them all.
class IdentifyScreens : public ::testing::Test {
 protected:
  CapturingStream out;
  const RunContext shown{};
};

// Values without a name of their own, such as the gap at 4 and all those from 8 up, give the same
// fallback text. The row 0x0100 shows that all 16 bits are compared: its low byte alone would
// select the name for 0.
TEST_F(IdentifyScreens, PartitionTypeNames) {
  const struct {
    uint16_t value;
    const char* name;
  } table[] = {
      {0, "No partition info tuple"},  {1, "DOS BPB/FAT partition"},
      {2, "FFS I partition"},          {3, "FFS II Partition"},
      {4, "Unknown File System"},      {5, "FLASH Translation Layer (FTL)"},
      {6, "Small Block FLASH format"}, {7, "Vendor Specific file system (FS)"},
      {8, "Unknown File System"},      {0x0100, "Unknown File System"},
      {0xFFFF, "Unknown File System"},
  };
  for (const auto& row : table)
    EXPECT_STREQ(PartitionTypeName(row.value), row.name) << "type " << row.value;
}

// Only the start of the text is trimmed. Blanks in the middle and at the end stay, so the expected
// lines may end in blanks before the newline.
TEST_F(IdentifyScreens, AtaStringsLoseTheirLeadingBlanksAndNulsOnly) {
  using namespace std::string_literals;  // rows hold NUL bytes
  const struct {
    std::string stored;
    uint16_t length;
    std::string shown;
  } table[] = {
      {"        AB12CD34EF56", 20, "AB12CD34EF56"},
      // An odd run of blanks ends inside a word: the character after it is still shown.
      {"   XYZ123456789ABCDE", 20, "XYZ123456789ABCDE"},
      {" A", 2, "A"},
      {"NO BLANKS HERE..", 16, "NO BLANKS HERE.."},
      {"  MID  BLANKS   ", 16, "MID  BLANKS   "},
      {"        ", 8, ""},
      // An odd length covers whole words only.
      {"ABCDE", 5, "ABCD"},
      // NUL bytes at the start are skipped with the blanks, in any mix, also in the low
      // byte of a word whose high byte is a blank.
      {" \0AB"s, 4, "AB"},
      {"\0 AB"s, 4, "AB"},
      {"\0\0\0\0XY"s, 6, "XY"},
      {" \0 \0\0 \0C"s, 8, "C"},
      {"\0\0  \0\0 \0"s, 8, ""},
      // After the first other character, NULs and blanks are shown as stored.
      {" \0AB\0CD "s, 8, "AB\0CD "s},
      {"\0A \0B "s, 6, "A \0B "s},
      {"AB\0\0"s, 4, "AB\0\0"s},
  };
  for (const auto& row : table) {
    // Zeroed again for each row, so nothing is left over from a longer text. For "ABCDE" the swap
    // puts E at byte 5 and leaves byte 4 zero; a length of 5 covers two whole words, so neither is
    // printed.
    uint8_t words[64] = {};
    PutAtaText(words, row.stored);
    out.Clear();
    PrintAtaString("Label: ", words, row.length);
    // The stored text is printed in escaped form, which keeps its NUL bytes visible in a failure
    // message.
    EXPECT_EQ(out.Text(), "Label: " + row.shown + "\n") << ::testing::PrintToString(row.stored);
  }
}

IdentifyData AtaData(uint32_t totalSectors) {
  IdentifyData data{};
  Put16(data, 2 * 60, static_cast<uint16_t>(totalSectors));
  Put16(data, 2 * 61, static_cast<uint16_t>(totalSectors >> 16));
  return data;
}

// Two sectors of 512 bytes make one KB, so the expected value is (sectors / 2 + 1023) / 1024. For
// 2048 sectors that is 2047 / 1024 = 1, and for 2050 it is 2048 / 1024 = 2. 0x3D600 is 251392
// sectors, or 125696 KB, which is 122.75 MB and rounds up to 123.
TEST_F(IdentifyScreens, AtaSizeInMegabytesRoundsHalvedSectorsUp) {
  const struct {
    uint32_t sectors;
    const char* line;
  } table[] = {
      {0, "00000000h (     0 MB - LBA mode only)"},
      {2, "00000002h (     1 MB - LBA mode only)"},
      {2048, "00000800h (     1 MB - LBA mode only)"},
      {2050, "00000802h (     2 MB - LBA mode only)"},
      {0x3D600, "0003D600h (   123 MB - LBA mode only)"},
      // Halving first keeps the sum inside 32 bits.
      {0xFFFFFFFF, "FFFFFFFFh (097152 MB - LBA mode only)"},
  };
  for (const auto& row : table) {
    out.Clear();
    ShowAtaScreen(AtaData(row.sectors).data(), shown);
    EXPECT_NE(
        out.Text().find(std::string("Total number of user addres. sectors   : ") + row.line + "\n"),
        std::string::npos)
        << row.sectors << " sectors:\n"
        << out.Text();
  }
}

// Word 21 counts units of 512 bytes: 0x0080 is 128 * 512 = 0x10000 bytes, 64 KB, while a single
// unit rounds down to 0 KB. A zero low byte in word 47 hides every line about multiple commands,
// whatever word 59 holds. Otherwise 0x0100 in word 59 selects the line with the current count,
// taken from its low byte, and without that bit the "disable" line appears.
TEST_F(IdentifyScreens, AtaOptionalLines) {
  const std::string buffer = "Buffer size                            : ";
  const std::string current = "Current number of sectors per block    : ";
  const std::string disabled = "Multiple commands are disable.\n";
  const std::string maximum = "The maximum number of sectors per block: ";
  const struct {
    uint16_t word21, word47, word59;
    // An empty string is found in any text, so rows with "" here test only that the absent lines
    // are missing.
    std::string expectedPart;
    std::vector<std::string> absent;
  } table[] = {
      {0, 0, 0x01FF, "", {buffer, current, disabled, maximum}},
      {0x0080, 0, 0, buffer + "00010000h (    64 KB)\n", {current, disabled, maximum}},
      {0x0001, 0, 0, buffer + "00000200h (     0 KB)\n", {current, disabled, maximum}},
      // Only the low byte of word 47 counts.
      {0, 0xFF00, 0x0108, "", {current, disabled, maximum}},
      {0,
       0x8010,
       0x0108,
       current + "0008h     (for multiple commands)\n" + maximum +
           "0010h     (for multiple commands)\n",
       {disabled}},
      {0, 0x0020, 0x00FF, disabled + maximum + "0020h     (for multiple commands)\n", {current}},
  };
  for (const auto& row : table) {
    IdentifyData data{};
    Put16(data, 2 * 21, row.word21);
    Put16(data, 2 * 47, row.word47);
    Put16(data, 2 * 59, row.word59);
    out.Clear();
    ShowAtaScreen(data.data(), shown);
    const std::string text = out.Text();
    EXPECT_NE(text.find(row.expectedPart), std::string::npos) << text;
    for (const std::string& line : row.absent)
      EXPECT_EQ(text.find(line), std::string::npos) << line << " in\n" << text;
  }
}

// LBA support depends on bit 0x0200 of word 49 and the media line on bit 0x8000 of word 0. The
// last row sets all the other bits in both words and must read like the row of zeros, so no other
// bit has an influence.
TEST_F(IdentifyScreens, AtaCapabilityLines) {
  const struct {
    uint16_t word0, word49;
    const char* lba;
    const char* media;
  } table[] = {
      {0x0000, 0x0000, "LBA mode is not supported.\n", "Device is non-magnetic media.\n"},
      {0x8000, 0x0200, "LBA mode is supported.\n", "Device is magnetic media.\n"},
      {0x7FFF, 0xFDFF, "LBA mode is not supported.\n", "Device is non-magnetic media.\n"},
  };
  for (const auto& row : table) {
    IdentifyData data{};
    Put16(data, 0, row.word0);
    Put16(data, 2 * 49, row.word49);
    out.Clear();
    ShowAtaScreen(data.data(), shown);
    // The two lines are compared as one piece at the end of the screen, which fixes both their
    // order and that nothing follows them.
    const std::string tail = std::string(row.lba) + row.media;
    // Stops the test before the subtraction below could wrap around on a shorter text.
    ASSERT_GE(out.Text().size(), tail.size());
    EXPECT_EQ(out.Text().substr(out.Text().size() - tail.size()), tail);
  }
}

// Fixes the order and layout of every line on this screen. Words 21 and 47 stay zero, so the
// optional buffer and multiple-command lines are missing. The capacity 0x00100000 is 1048576
// sectors, 524288 KB or 512 MB.
TEST_F(IdentifyScreens, AtaWholeScreen) {
  IdentifyData data{};
  Put16(data, 0, 0x848A);
  Put16(data, 2 * 1, 0x03D6);
  Put16(data, 2 * 3, 0x0010);
  Put16(data, 2 * 6, 0x003F);
  // The texts fill their fields exactly: 20 bytes from word 10, 8 bytes from word 23 and 40 bytes
  // from word 27. The leading blanks of the serial number disappear in the expected text, while
  // the trailing blanks of the firmware revision remain.
  PutAtaText(data.data() + 2 * 10, "      SERIAL00000001");
  PutAtaText(data.data() + 2 * 23, "1.0     ");
  PutAtaText(data.data() + 2 * 27, "MODEL NUMBER OF FORTY CHARACTERS PADDED.");
  Put16(data, 2 * 54, 0x1234);
  Put16(data, 2 * 55, 0x0005);
  Put16(data, 2 * 56, 0x0006);
  Put32(data, 2 * 57, 0x00ABCDEF);
  Put32(data, 2 * 60, 0x00100000);
  // Confirms that preparing the data has printed nothing, so the comparison below covers the
  // screen alone.
  EXPECT_EQ(out.Text(), "");
  ShowAtaScreen(data.data(), shown);
  EXPECT_EQ(out.Text(),
            "\n"
            "  Identify ATA Drive Information\n"
            "==================================\n"
            "\n"
            "Serial number                          : SERIAL00000001\n"
            "Firmware revision                      : 1.0     \n"
            "Model number                           : MODEL NUMBER OF FORTY CHARACTERS PADDED.\n"
            "Number of cylinders                    : 03D6h\n"
            "Number of heads                        : 0010h\n"
            "Number of sectors per track            : 003Fh\n"
            "Number of cur. cylinders               : 1234h\n"
            "Number of cur. heads                   : 0005h\n"
            "Number of cur. sec./track              : 0006h\n"
            "Current capacity in sectors            : 00ABCDEFh\n"
            "Total number of user addres. sectors   : 00100000h (   512 MB - LBA mode only)\n"
            "LBA mode is not supported.\n"
            "Device is magnetic media.\n");
}

// Builds SRAM identify data: the region count at byte 0, the bias address at byte 2, then records
// of 10 bytes from byte 6. At most 12 records may be filled, as the twelfth ends at byte 126 and a
// thirteenth would run past the 128 bytes.
IdentifyData SramData(uint16_t count, uint16_t recordsFilled) {
  IdentifyData data{};
  Put16(data, 0, count);
  Put32(data, 2, 0x00C00000);
  for (uint16_t i = 0; i < recordsFilled; ++i) {
    // Each record gets different values so that a mix-up of records shows. Record 1 starts at byte
    // 16 and holds size 0x2000, offset 0x100000 and the virtual flag 1; records with an even index
    // are not virtual.
    const size_t record = 6 + 10 * i;
    Put32(data, record, 0x1000u * (i + 1));
    Put32(data, record + 4, 0x100000u * i);
    Put16(data, record + 8, i % 2);
  }
  return data;
}

// A region that is not virtual gets no line about it here, unlike on the FLASH screen, which
// prints 'physical'.
TEST_F(IdentifyScreens, SramScreen) {
  ShowSramScreen(SramData(2, 2).data(), shown);
  EXPECT_EQ(out.Text(),
            "\n"
            "  Identify SRAM Drive Information\n"
            "=====================================\n"
            "\n"
            "Number of regions  : 2\n"
            "BIAS Address       : 00C00000h\n"
            "\n"
            ".......... Region 0 ..........\n"
            "Region size        : 00001000h\n"
            "Region offset      : 00000000h\n"
            "\n"
            ".......... Region 1 ..........\n"
            "Region is 'virtual'\n"
            "Region size        : 00002000h\n"
            "Region offset      : 00100000h\n");
}

// The region count comes from the card and may exceed what 128 bytes can hold. After the 6-byte
// header there is room for 122 / 10 = 12 SRAM records or 122 / 39 = 3 FLASH records, and the
// screens must stop there to avoid reading past the buffer. Each limit is tested at the last count
// that fits, one above it and at the largest 16-bit value.
TEST_F(IdentifyScreens, RegionCountsBeyondTheDataShowTheRecordsThatFit) {
  const struct {
    const char* kind;
    // Both screens take the same arguments, so one loop can serve them through this pointer.
    void (*show)(const uint8_t*, const RunContext&);
    uint16_t count;
    size_t regionsShown;
  } table[] = {
      {"SRAM", ShowSramScreen, 0, 0},   {"SRAM", ShowSramScreen, 12, 12},
      {"SRAM", ShowSramScreen, 13, 12}, {"SRAM", ShowSramScreen, 0xFFFF, 12},
      {"FLASH", ShowFlashScreen, 0, 0}, {"FLASH", ShowFlashScreen, 3, 3},
      {"FLASH", ShowFlashScreen, 4, 3}, {"FLASH", ShowFlashScreen, 0xFFFF, 3},
  };
  for (const auto& row : table) {
    IdentifyData data{};
    Put16(data, 0, row.count);
    out.Clear();
    row.show(data.data(), shown);
    const std::string text = out.Text();
    // The count line shows the number as stored, even when fewer regions follow: 65535 is printed
    // although 12 or 3 are listed.
    EXPECT_NE(text.find("Number of regions  : " + std::to_string(row.count) + "\n"),
              std::string::npos)
        << row.kind;
    EXPECT_EQ(Count(text, ".......... Region "), row.regionsShown)
        << row.kind << " count " << row.count;
  }
}

// The fields of one FLASH region in the order they are stored. The defaults describe a region
// without warnings: handled must be nonzero for that, while notInDatabase and differs must be
// zero.
struct FlashRecord {
  uint16_t isVirtual = 0;
  uint32_t size = 0, offset = 0, boundary = 0, walk = 0, eraseBlock = 0;
  uint16_t jedec = 0;
  uint8_t algorithm = 0, readCommand = 0;
  uint16_t partition = 0;
  uint8_t writePower = 0, readPower = 0, vcc = 0;
  uint16_t notInDatabase = 0, differs = 0, handled = 1;
};

// Writes each field at its own byte offset, because the 39-byte record is packed and its 32-bit
// fields are not aligned; copying the struct would bring in padding. The index may be at most 2,
// since that record ends at byte 123 and the next would pass the end of the data.
void PutFlashRecord(IdentifyData& data, size_t index, const FlashRecord& r) {
  const size_t at = 6 + 39 * index;
  Put16(data, at + 0, r.isVirtual);
  Put32(data, at + 2, r.size);
  Put32(data, at + 6, r.offset);
  Put32(data, at + 10, r.boundary);
  Put32(data, at + 14, r.walk);
  Put32(data, at + 18, r.eraseBlock);
  // A nonzero filler, here and at offset 34, would turn up in a neighbouring value if the screen
  // read that value one byte off.
  data[at + 22] = 0xA5;  // not shown
  Put16(data, at + 23, r.jedec);
  data[at + 25] = r.algorithm;
  data[at + 26] = r.readCommand;
  Put16(data, at + 27, r.partition);
  data[at + 29] = r.writePower;
  data[at + 30] = r.readPower;
  data[at + 31] = r.vcc;
  Put16(data, at + 32, r.notInDatabase);
  data[at + 34] = 0x5A;  // not shown
  Put16(data, at + 35, r.differs);
  Put16(data, at + 37, r.handled);
}

// The first region sets off all three warnings and the second none, which fixes their order and
// their place ahead of the region's own values. Even a region reported as not handled still has
// all its fields printed. The power values appear as the plain decimal of the stored byte, without
// scaling.
TEST_F(IdentifyScreens, FlashRecordFieldsAndWarningsInTheirOrder) {
  IdentifyData data{};
  Put16(data, 0, 2);
  Put32(data, 2, 0x00400000);
  FlashRecord first;
  first.size = 0x00200000;
  first.offset = 0x00010000;
  first.boundary = 0x00020000;
  first.walk = 0x00000004;
  first.eraseBlock = 0x00040000;
  first.jedec = 0x89A2;
  first.algorithm = 0x0C;
  first.readCommand = 0xFF;
  first.partition = 3;
  first.writePower = 120;
  first.readPower = 50;
  first.vcc = 33;
  first.notInDatabase = 1;
  // Only the high byte is set, so the warning appears only if the whole 16-bit field is tested.
  first.differs = 0x0100;
  first.handled = 0;
  FlashRecord second;
  // Everything but this flag and the partition type keeps its default, so the zero fields show the
  // width of each number.
  second.isVirtual = 1;
  second.partition = 4;
  PutFlashRecord(data, 0, first);
  PutFlashRecord(data, 1, second);
  ShowFlashScreen(data.data(), shown);
  EXPECT_EQ(out.Text(),
            "\n"
            "  Identify FLASH Drive Information\n"
            "======================================\n"
            "\n"
            "Number of regions  : 2\n"
            "BIAS Address       : 00400000h\n"
            "\n"
            ".......... Region 0 ..........\n"
            "BRENNIK can't handle this region. All information below can be incorrect.\n"
            "BRENNIK  didn't find this FLASH region in the database.\n"
            "The detected parameters are different from ones got from CS!\n"
            "Region is 'physical'\n"
            "Region size        : 00200000h\n"
            "Region offset      : 00010000h\n"
            "Boundary size      : 00020000h\n"
            "Walk size          : 00000004h\n"
            "Erase block size   : 00040000h\n"
            "JEDEC ID           : 89A2h\n"
            "Erase algorithm    : 0Ch\n"
            "Read command       : FFh\n"
            "Writing power      : 120 mV\n"
            "Read power         : 50 mV\n"
            "Socket Vcc         : 33 mV\n"
            "File System        : FFS II Partition\n"
            "\n"
            ".......... Region 1 ..........\n"
            "Region is 'virtual'\n"
            "Region size        : 00000000h\n"
            "Region offset      : 00000000h\n"
            "Boundary size      : 00000000h\n"
            "Walk size          : 00000000h\n"
            "Erase block size   : 00000000h\n"
            "JEDEC ID           : 0000h\n"
            "Erase algorithm    : 00h\n"
            "Read command       : 00h\n"
            "Writing power      : 0 mV\n"
            "Read power         : 0 mV\n"
            "Socket Vcc         : 0 mV\n"
            "File System        : Unknown File System\n");
}

// One buffer serves all three screens although it is laid out for SRAM: the values don't matter,
// because a silent run must print nothing at all.
TEST_F(IdentifyScreens, SilentModeShowsNoScreen) {
  RunContext silent;
  silent.silent = true;
  IdentifyData data = SramData(1, 1);
  ShowSramScreen(data.data(), silent);
  ShowFlashScreen(data.data(), silent);
  ShowAtaScreen(data.data(), silent);
  EXPECT_EQ(out.Raw(), "");
}

}  // namespace
