// The FFS2 format (/FF) through the card bay: the card it leaves, byte for byte, and how
// it fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/cardvolume.h"
#include "commands/ffs2format.h"
#include "commands/spacecheck.h"
#include "ffs2/volumefixture.h"
#include "ffs2cardfixture.h"

using namespace ffs2;

namespace {

using ffs2test::Bytes;

constexpr uint32_t BLOCK = 0x10000;
const std::string CLEARED = "\r" + std::string(70, ' ') + "\r";
// The runs answer Yes to every query, as /Y does.
constexpr RunContext YES{false, true};

void Put(Bytes* image, size_t offset, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), image->begin() + offset);
}

// The freshly formatted card of the format's "state and lifecycle" table: every byte not
// named there is erased.
Bytes FreshCard(uint32_t blocks, size_t remainder = 0, uint8_t remainderByte = 0xFF) {
  Bytes image(size_t{blocks} * BLOCK, 0xFF);
  image.resize(image.size() + remainder, remainderByte);
  // Trailers: boot record pointer, erase count, logical block, complement, status.
  Put(&image, BLOCK - 14,
      {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFE, 0xC3});
  Put(&image, 2 * BLOCK - 14,
      {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF3});
  for (uint32_t block = 2; block < blocks; ++block) {
    const uint16_t logical = static_cast<uint16_t>(block - 1);
    const uint16_t complement = static_cast<uint16_t>(~logical);
    Put(&image, size_t{block + 1} * BLOCK - 14,
        {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, static_cast<uint8_t>(logical),
         static_cast<uint8_t>(logical >> 8), static_cast<uint8_t>(complement),
         static_cast<uint8_t>(complement >> 8), 0xFF, 0xC3});
  }
  // Boot record: signature, reserved, versions, blocks, spares, block size, root, reserved,
  // label length.
  Put(&image, 0,
      {0xA5, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, static_cast<uint8_t>(blocks),
       0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
       0xFF, 0xFF, 0x00, 0x00});
  // Root directory entry.
  Put(&image, 26, {0xF3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                   0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B,
                   'R',  'O',  'O',  'T',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' '});
  // Allocation entries 0 (boot record) and 1 (root) of block 0.
  Put(&image, BLOCK - 20, {0x3F, 0x00, 0x00, 0x00, 0x1A, 0x00});
  Put(&image, BLOCK - 26, {0xBF, 0x1A, 0x00, 0x00, 0x21, 0x00});
  return image;
}

Bytes Scribbled(size_t size) {
  Bytes image(size);
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
  return image;
}

const std::string FORMAT_SHOWN = "Flash File System II format in progress...  0%\b\b\b\b" +
                                 CLEARED + CLEARED +
                                 "Reset the card in the socket 0. Please wait..." + CLEARED +
                                 "Flash File System II card is ready.\n\n";

class FormatTest : public ffs2test::Ffs2CardTest {};

TEST_F(FormatTest, AFreshCardMatchesTheTableByteForByte) {
  UseCard(Scribbled(4 * BLOCK), BLOCK);
  TurnOnWriteVerify();
  ASSERT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0}, YES); }), RETURNED);
  EXPECT_EQ(Image(), FreshCard(4));
  const std::string shown = out.Text();
  ASSERT_GE(shown.size(), FORMAT_SHOWN.size());
  EXPECT_EQ(shown.substr(shown.size() - FORMAT_SHOWN.size()), FORMAT_SHOWN);
  EXPECT_TRUE(ImageLockFree()) << "the volume is closed";
}

TEST_F(FormatTest, TwoBlocksAndARemainderThatIsNeverWritten) {
  Bytes before(2 * BLOCK, 0xFF);
  before.resize(2 * BLOCK + 4096, 0x5A);
  UseCard(before, BLOCK);
  ASSERT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::DRIVE_E}, YES); }), RETURNED);
  EXPECT_EQ(Image(), FreshCard(2, 4096, 0x5A));
  out.Clear();
  CheckCard(ffs2test::SOCKET_0, {});
  EXPECT_EQ(out.Text(),
            "Files occupy                       : 0 Bytes\n"
            "File control structures occupy     : 0 Bytes\n"
            "Directories occupy                 : 33 Bytes\n"
            "Block allocation structures occupy : 6 Bytes\n"
            "All files and structures occupy    : 39 Bytes\n");
}

// The m of /ES:n,m or /TL:n,m on the same command line: the units past it keep their data,
// and the format writes only its block trailers over it.
TEST_F(FormatTest, TheEraseStopsAtTheUnitLimit) {
  const Bytes before = Scribbled(4 * BLOCK);
  UseCard(before, BLOCK);
  ASSERT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0, 2}, YES); }), RETURNED);
  const Bytes after = Image();
  const Bytes fresh = FreshCard(4);
  ASSERT_EQ(after.size(), fresh.size());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.begin() + 2 * BLOCK, after.begin()))
      << "the first two blocks are erased and formatted";
  for (size_t block = 2; block < 4; ++block) {
    const size_t start = block * BLOCK;
    const size_t trailer = start + BLOCK - 14;
    EXPECT_TRUE(std::equal(before.begin() + start, before.begin() + trailer, after.begin() + start))
        << "the erase reached block " << block;
  }
}

TEST_F(FormatTest, SilentFormatPrintsNothing) {
  UseCard(Scribbled(3 * BLOCK), BLOCK);
  // The messages of the erase and the format are reported by the console, silent as the run is.
  Output->silent = true;
  ASSERT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0}, {true, true}); }), RETURNED);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(Image(), FreshCard(3));
}

TEST_F(FormatTest, AFailedWriteIsReportedAndTheRunGoesOn) {
  UseCard(Bytes(4 * BLOCK, 0xFF), BLOCK, "write_fails_at = 0x20000\n");
  ASSERT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0}, YES); }), RETURNED);
  const std::string shown = out.Text();
  const std::string report = "\nERROR:   Error occured during FFS2 formatting in socket 0\n" +
                             CLEARED + "Reset the card in the socket 0. Please wait..." + CLEARED;
  ASSERT_GE(shown.size(), report.size());
  EXPECT_EQ(shown.substr(shown.size() - report.size()), report);
  EXPECT_EQ(shown.find("card is ready"), std::string::npos);
  CardVolume card(ffs2test::SOCKET_0);
  EXPECT_EQ(card.Mount(), 0) << "no boot record was written";
}

struct RefusalCase {
  const char* name;
  std::string socketKeys;
  uint32_t eraseBlock;
  int status;
  std::string shown;
};

TEST_F(FormatTest, CardsThatCannotBeFormatted) {
  const RefusalCase cases[] = {
      {"write protected", "write_protect = yes\n", BLOCK, 40,
       "\nERROR:   Card in the socket 0 is write protected.\n"},
      // Too small for block 0's boot record, root and their entries: found after the erase.
      {"blocks too small for the format", "", 64, 30,
       "\nERROR:   Unable to retrieve drive parameters\n"},
  };
  for (const RefusalCase& c : cases) {
    out.Clear();
    UseCard(Bytes(4 * c.eraseBlock, 0x00), c.eraseBlock, c.socketKeys);
    EXPECT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0}, YES); }), c.status) << c.name;
    const std::string shown = out.Text();
    ASSERT_GE(shown.size(), c.shown.size()) << c.name;
    EXPECT_EQ(shown.substr(shown.size() - c.shown.size()), c.shown) << c.name;
  }
}

TEST_F(FormatTest, OnlyFlashCardsAreFormatted) {
  UseBay(
      "[services]\nsockets = 1\n\n"
      "[socket 0]\ncard = sram\nimage = socket0.img\nsize = 64K\ndrive = E\n");
  EXPECT_EQ(EndStatusOf([] { FormatFfs2Card({ffs2test::SOCKET_0}, YES); }), 31);
  EXPECT_EQ(out.Text(), "\nERROR:   This function is not supported for the card in the socket 0\n");
}

}  // namespace
