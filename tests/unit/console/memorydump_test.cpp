// The %M hex dump: line layout of each element size and what each flag leaves out.
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "console/outputstream.h"
#include "scriptedconsole.h"

namespace {

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// Each dump gets a fresh console, so the result holds this output and nothing else.
std::string Dump(const char* format, const MemoryBlock& block) {
  ScriptedConsole out;
  out.Print(format, block);
  return out.Raw();
}

// `count` is in elements, and the low bits of `flags` give the element size in bytes. The default
// base of all ones means that no base was given, unless MEMORY_BASE_OFFSET is set.
MemoryBlock Block(const void* data, uint16_t count, uint16_t flags,
                  uint32_t displayBase = 0xFFFFFFFF) {
  MemoryBlock block;
  block.data = data;
  block.count = count;
  block.flags = flags;
  block.displayBase = displayBase;
  return block;
}

// Sixteen letters fill one line; the last four bytes probe the text column, where 0x7F is printed
// as it is and the other three become dots.
const uint8_t BYTES[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G',  'H',  'I',  'J',
                         'K', 'L', 'M', 'N', 'O', 'P', 0x00, 0x7F, 0x80, 0xFF};

TEST(MemoryDump, BytesWithDisplayBaseAndShortLastLine) {
  // The four bytes on the second line leave room for 4 more in the first half, the two-character
  // half mark, 8 in the second half and 12 text characters. All of it is padded, so the closing
  // bar lines up.
  const std::string expected =
      "00001000:  41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50 |ABCDEFGHIJKLMNOP|\r\n"
      "00001010:  00 7F 80 FF " +
      Blanks(4 * 3) + "  " + Blanks(8 * 3) + "|.\x7F.." + Blanks(12) + "|\r\n";
  EXPECT_EQ(Dump("%M", Block(BYTES, 20, 1, 0x1000)), expected);
}

TEST(MemoryDump, WordsReadLittleEndianWithTheirTextColumn) {
  const uint8_t words[] = {0x34, 0x12, 0x78, 0x56, 0x41, 0x42, 0x00, 0x80, 0xFF, 0xFF};
  // Eight words take 8 * 5 + 2 = 42 columns, where sixteen bytes take 16 * 3 + 2 = 50. The 8 extra
  // blanks therefore start the text column at the same place; four double words need 12.
  const std::string expected = "00000000:  1234 5678 4241 8000 - FFFF " + Blanks(3 * 5) +
                               Blanks(8) + "|4.xVAB...." + Blanks(6) + "|\r\n";
  EXPECT_EQ(Dump("%M", Block(words, 5, 2 | MEMORY_BASE_OFFSET, 0)), expected);
}

TEST(MemoryDump, DoubleWordsFromTheDisplayBaseEvenWhenItIsAllOnes) {
  const uint8_t dwords[] = {0x01, 0,   0,   0,   0,    0,    0,    0x80,
                            'T',  'E', 'S', 'T', 0x20, 0x20, 0x20, 0x20};
  const std::string expected =
      "FFFFFFFF:  00000001 80000000 - 54534554 20202020 " + Blanks(12) + "|........TEST    |\r\n";
  EXPECT_EQ(Dump("%M", Block(dwords, 4, 4 | MEMORY_BASE_OFFSET)), expected);
}

// Without a base the line shows the low 32 bits of the data's own address. Seventeen bytes are
// just enough to force a second line, 16 bytes further on.
TEST(MemoryDump, OwnAddressesWithoutDisplayBase) {
  char address[2][12];
  for (int line = 0; line < 2; ++line) {
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BYTES + 16 * line));
    std::snprintf(address[line], sizeof address[line], "%08X", static_cast<unsigned>(value));
  }
  const std::string dump = Dump("%M", Block(BYTES, 17, 1));
  EXPECT_EQ(dump.substr(0, 10), std::string(address[0]) + ": ");
  // Steps over the CR LF to the first character of the second line.
  const size_t second = dump.find("\r\n") + 2;
  EXPECT_EQ(dump.substr(second, 10), std::string(address[1]) + ": ");
}

// The width applies when address, text and line end are all left out. The run "01 AB 80 7F" has 11
// characters and no trailing blank, so a width of 15 adds four blanks and a width of 5 cuts
// nothing.
TEST(MemoryDump, CompactRunFillsItsWidth) {
  const uint8_t run[] = {0x01, 0xAB, 0x80, 0x7F};
  const uint16_t compact = 1 | MEMORY_NO_ADDRESS | MEMORY_NO_TEXT | MEMORY_NO_LINE_END;
  EXPECT_EQ(Dump("[%15M]", Block(run, 4, compact)), "[    01 AB 80 7F]");
  EXPECT_EQ(Dump("[%-15M]", Block(run, 4, compact)), "[01 AB 80 7F    ]");
  EXPECT_EQ(Dump("[%5M]", Block(run, 4, compact)), "[01 AB 80 7F]");
  const uint8_t words[] = {0x01, 0x00, 0x02, 0x00};
  const uint16_t compactWords = 2 | MEMORY_NO_ADDRESS | MEMORY_NO_TEXT | MEMORY_NO_LINE_END;
  EXPECT_EQ(Dump("[%11M]", Block(words, 2, compactWords)), "[  0001 0002]");
}

// The line end is still printed here, so the width of 20 adds no padding.
TEST(MemoryDump, WidthIgnoredUnlessCompact) {
  const uint8_t run[] = {0x01, 0xAB, 0x80};
  EXPECT_EQ(Dump("[%20M]", Block(run, 3, 1 | MEMORY_NO_ADDRESS | MEMORY_NO_TEXT)),
            "[01 AB 80\r\n]");
}

TEST(MemoryDump, NoAddressKeepsTheTextColumnWithoutHalfMark) {
  const uint8_t two[] = {'A', 'B'};
  EXPECT_EQ(Dump("%M", Block(two, 2, 1 | MEMORY_NO_ADDRESS)),
            "41 42 " + Blanks(14 * 3) + "|AB" + Blanks(14) + "|\r\n");
}

// Without the text column the half mark goes too, and a single blank follows the colon. The ninth
// word still starts a new address, 0x10, though no line end separates the two.
TEST(MemoryDump, NoTextAndNoLineEnds) {
  const uint8_t words[] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0};
  EXPECT_EQ(Dump("%M", Block(words, 9, 2 | MEMORY_NO_TEXT | MEMORY_NO_LINE_END, 0)),
            "00000000: 0001 0002 0003 0004 0005 0006 0007 0008 00000010: 0009 ");
}

// Element sizes 3 and 8 are refused and a count of 0 is empty, but a null pointer prints a marker.
TEST(MemoryDump, PrintsNothingForBadSizesOrNoElements) {
  EXPECT_EQ(Dump("[%M]", Block(BYTES, 4, 3)), "[]");
  EXPECT_EQ(Dump("[%M]", Block(BYTES, 4, 8)), "[]");
  EXPECT_EQ(Dump("[%M]", Block(BYTES, 0, 1)), "[]");
  EXPECT_EQ(Dump("[%M]", Block(nullptr, 4, 1)), "[<NULL>]");
}

TEST(MemoryDump, ArgumentThatIsNoBlockPrintsNothing) {
  ScriptedConsole out;
  out.Print("[%M]", 5);
  EXPECT_EQ(out.Raw(), "[]");
}

}  // namespace
