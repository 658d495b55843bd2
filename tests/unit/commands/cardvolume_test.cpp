// The card volume through the card bay: opening, mounting, writing under write verify, and
// closing the volume when the object goes.
#include "commands/cardvolume.h"

#include <gtest/gtest.h>

#include "ffs2/volumefixture.h"
#include "ffs2cardfixture.h"

using namespace ffs2;

namespace {

using ffs2test::Bytes;
using ffs2test::Pattern;

class CardVolumeTest : public ffs2test::Ffs2CardTest {};

TEST_F(CardVolumeTest, AFormattedCardMountsBySocketAndByDriveLetter) {
  UseCard("card 4 4096\nformat\ndir \\DOCS\n");
  for (CardTarget target : {ffs2test::SOCKET_0, ffs2test::DRIVE_E}) {
    CardVolume card(target);
    ASSERT_EQ(card.Mount(), 1) << target;
    Ffs2Volume& volume = card.Volume();
    EXPECT_EQ(card.Drive(), 5);
    EXPECT_EQ(volume.MediaSize(), 4u * 4096);
    EXPECT_EQ(volume.BlockSize(), 4096u);
    EXPECT_EQ(ffs2test::Listing(volume), std::vector<std::string>{"DOCS"});
    EXPECT_FALSE(ImageLockFree()) << "held while the volume lives";
  }
  EXPECT_TRUE(ImageLockFree()) << "closed with the object";
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CardVolumeTest, ACardWithoutBootRecordIsNotMounted) {
  UseCard(Bytes(4 * 4096, 0xFF), 4096);
  {
    CardVolume card(ffs2test::SOCKET_0);
    EXPECT_EQ(card.Mount(), 0);
    EXPECT_EQ(card.Volume().status, StatusOk);
  }
  EXPECT_TRUE(ImageLockFree());
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CardVolumeTest, NoWriteNeedsABitSetUnderWriteVerify) {
  UseCard("card 6 8192\nformat\n");
  TurnOnWriteVerify();
  const Bytes big = Pattern(10000, 1);
  {
    CardVolume card(ffs2test::SOCKET_0);
    ASSERT_EQ(card.Mount(), 1);
    Ffs2Volume& volume = card.Volume();
    ASSERT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS"), 1);
    ASSERT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS\\OLD"), 1);
    for (const char* path : {"DOCS\\A.TXT", "B", "DOCS\\OLD\\C.DAT"}) {
      const uint16_t handle = volume.CreateCardFile(volume.RootPath(), path, 0x20, 0x3A21, 0x6000);
      ASSERT_NE(handle, 0xFFFF) << path;
      EXPECT_EQ(volume.WriteCardFile(handle, big.data(), 3000), 3000) << path;
      EXPECT_EQ(volume.WriteCardFile(handle, big.data() + 3000, 0), 0) << path;
      EXPECT_EQ(volume.WriteCardFile(handle, big.data() + 3000, 2000), 2000) << path;
      volume.CloseCardFile(handle);
      EXPECT_EQ(volume.status, StatusOk) << path;
    }
  }
  cardbay::ReloadBay();
  CardVolume card(ffs2test::SOCKET_0);
  ASSERT_EQ(card.Mount(), 1);
  Ffs2Volume& volume = card.Volume();
  const Bytes expected(big.begin(), big.begin() + 5000);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "DOCS\\A.TXT"), expected);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "B"), expected);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "DOCS\\OLD\\C.DAT"), expected);
  EXPECT_EQ(ffs2test::Listing(volume), (std::vector<std::string>{"DOCS", "B"}));
}

TEST_F(CardVolumeTest, WriteVerifyCatchesAWriteThatWouldSetBits) {
  // The same writes on a card where a byte the next entry needs is already 0: the bay
  // refuses the write instead of storing something else.
  ffs2test::ImageWriter writer(4, 4096);
  writer.Format();
  writer.Poke(59, {0x00});  // where the next structure of block 0 goes
  UseCard(writer.Card());
  TurnOnWriteVerify();
  CardVolume card(ffs2test::SOCKET_0);
  ASSERT_EQ(card.Mount(), 1);
  Ffs2Volume& volume = card.Volume();
  EXPECT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS"), 0);
}

}  // namespace
