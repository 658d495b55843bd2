// Line ends, line counting and the page pause of the output streams.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/outputstream.h"
#include "scriptedconsole.h"

namespace {

// Writes text through a ScriptedConsole, which records what goes out and counts the keys taken,
// and compares both with what is expected. A line feed from the cooked writers goes out as
// carriage return and line feed and, while paging is on, raises lineCount. When the count equals
// pageLines the stream shows the prompt, takes a key, erases the prompt and counts from 0 again.
// Tests on PagedConsole start with paging on and a page of three lines; the others build their own
// streams.
const char PROMPT[] = "-- MORE --";
// The ten blanks cover the ten characters of PROMPT, so a prompt of another length needs another
// count here.
const std::string ERASE = "\r" + std::string(10, ' ') + "\r";

class PagedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    out.pagingOn = 1;
    out.pageLines = 3;
    out.prompt = PROMPT;
  }
  ScriptedConsole out;
};

TEST(OutputStream, PageLinesAreRowsLessOneIn16Bits) {
  struct {
    uint16_t rows;
    uint16_t pageLines;
  } const cases[] = {{25, 24}, {50, 49}, {1, 0}, {0, 0xFFFF}};
  // The subtraction wraps in 16 bits: 0 rows give 0xFFFF page lines, not a page of none.
  for (const auto& c : cases) {
    OutputStream stream(1, PROMPT, c.rows);
    EXPECT_EQ(stream.pageLines, c.pageLines) << "rows " << c.rows;
    EXPECT_EQ(stream.lineCount, 0);
    EXPECT_EQ(stream.pagingOn, 1);
  }
}

TEST(OutputStream, BaseClassReadsNoKeyAndPausesWithoutWaiting) {
  OutputStream sink(1, PROMPT, 3);  // page lines 2
  EXPECT_EQ(sink.ReadKey(), 0);
  EXPECT_EQ(sink.WaitKey(), 0);
  sink.PutString("a\nb\nc\nd\ne\n");
  sink.Print("%d\n", 1);
  EXPECT_EQ(sink.lineCount, 0);  // six line feeds, three pauses that did not block
}

TEST(OutputStream, LineFeedsBecomeCarriageReturnLineFeedWithoutPaging) {
  ScriptedConsole out;
  out.PutString("a\nb\n\n");
  out.PutChar('\n');
  out.PutWideChar('\n');
  const uint16_t wide[] = {'x', '\n', 0};
  out.PutWideString(wide);
  EXPECT_EQ(out.Raw(), "a\r\nb\r\n\r\n\r\n\r\nx\r\n");
  EXPECT_EQ(out.KeysRead(), 0u);
}

// Six line feeds make two full pages; the final 7 ends no line, so the count stays at 0.
TEST_F(PagedConsole, PausesAfterEachPageAndErasesThePrompt) {
  out.TypeAhead('a');
  out.TypeAhead('b');
  out.PutString("1\n2\n3\n4\n5\n6\n7");
  EXPECT_EQ(out.Raw(), "1\r\n2\r\n3\r\n" + std::string(PROMPT) + ERASE + "4\r\n5\r\n6\r\n" +
                           std::string(PROMPT) + ERASE + "7");
  EXPECT_EQ(out.KeysRead(), 2u);
  EXPECT_EQ(out.lineCount, 0);
}

// No key is typed ahead here, yet both pauses count as key reads.
TEST_F(PagedConsole, PromptDoesNotCountAsALine) {
  out.PutString("1\n2\n3\n4\n");
  EXPECT_EQ(out.lineCount, 1);  // three lines, the pause, then one more
  out.PutString("5\n6\n");
  EXPECT_EQ(out.KeysRead(), 2u);
  EXPECT_EQ(out.lineCount, 0);
}

// The 16-bit code is taken whole by one pause; were it read as two bytes, the key after it would
// be lost.
TEST_F(PagedConsole, ExtendedKeyContinuesLikeAnyOther) {
  out.TypeAhead(0xE048);  // up arrow
  out.TypeAhead('z');
  out.PutString("1\n2\n3\n");
  EXPECT_EQ(out.KeysRead(), 1u);
  EXPECT_EQ(out.KeysLeft(), 1u);
}

TEST_F(PagedConsole, PauseInTheMiddleOfOnePrint) {
  out.Print("%s\n%s\n%s\n%s\n", "one", "two", "three", "four");
  EXPECT_EQ(out.Raw(), "one\r\ntwo\r\nthree\r\n" + std::string(PROMPT) + ERASE + "four\r\n");
}

// The narrow and wide writers share one count, so the third line feed pauses whichever writer
// sends it.
TEST_F(PagedConsole, CountCarriesAcrossPrintsAndWideCharacters) {
  out.Print("1\n");
  out.PutWideChar('\n');
  EXPECT_EQ(out.KeysRead(), 0u);
  out.PutChar('\n');
  EXPECT_EQ(out.KeysRead(), 1u);
}

TEST_F(PagedConsole, RawWritersNeitherCountNorPause) {
  for (int i = 0; i < 5; ++i) out.RawPutChar('\n');
  out.RawPutWideChar('\n');
  EXPECT_EQ(out.Raw(), "\n\n\n\n\n\n");
  EXPECT_EQ(out.lineCount, 0);
  EXPECT_EQ(out.KeysRead(), 0u);
}

// Line feeds are not even counted while paging is off; counted in pages of three, seven would
// leave 1.
TEST_F(PagedConsole, PagingOffNeverPauses) {
  out.pagingOn = 0;
  out.PutString("1\n2\n3\n4\n5\n6\n7\n");
  EXPECT_EQ(out.Raw().find(PROMPT), std::string::npos);
  EXPECT_EQ(out.KeysRead(), 0u);
  EXPECT_EQ(out.lineCount, 0);
}

// With no prompt shown, the erasing sequence is left out too.
TEST_F(PagedConsole, PauseWithoutPromptWaitsButShowsNothing) {
  out.prompt = nullptr;
  out.PutString("1\n2\n3\n4");
  EXPECT_EQ(out.Raw(), "1\r\n2\r\n3\r\n4");
  EXPECT_EQ(out.KeysRead(), 1u);
}

// The 16-bit count is compared for equality: page lines 0 pauses only when it wraps.
TEST_F(PagedConsole, CountWrapsAroundIn16Bits) {
  struct {
    uint16_t pageLines;
    uint32_t lineFeedsBeforePause;
  } const cases[] = {{0, 65536}, {0xFFFF, 65535}};
  for (const auto& c : cases) {
    ScriptedConsole stream;
    stream.pagingOn = 1;
    stream.pageLines = c.pageLines;
    for (uint32_t i = 1; i < c.lineFeedsBeforePause; ++i) stream.PutChar('\n');
    EXPECT_EQ(stream.KeysRead(), 0u) << "page lines " << c.pageLines;
    stream.PutChar('\n');
    EXPECT_EQ(stream.KeysRead(), 1u) << "page lines " << c.pageLines;
  }
}

TEST(OutputStream, HexWritersUseUpperCaseDigitsHighPartFirst) {
  ScriptedConsole out;
  for (uint8_t d = 0; d < 16; ++d) out.PutHexDigit(d);
  out.PutChar(' ');
  out.PutHexByte(0xA5);
  out.PutChar(' ');
  out.PutHexWord(0x0F1E);
  out.PutChar(' ');
  out.PutHexDword(0x12AB34CD);
  EXPECT_EQ(out.Raw(), "0123456789ABCDEF A5 0F1E 12AB34CD");
}

}  // namespace
