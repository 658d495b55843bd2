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
  // Both targets name the same card. The object of the first round is destroyed before the second
  // begins, so the second mount also depends on the lock having been released.
  for (CardTarget target : {ffs2test::SOCKET_0, ffs2test::DRIVE_E}) {
    CardVolume card(target);
    ASSERT_EQ(card.Mount(), 1) << target;
    Ffs2Volume& volume = card.Volume();
    EXPECT_EQ(card.Drive(), 5);
    // Four blocks of 4096 bytes make 16384.
    EXPECT_EQ(volume.MediaSize(), 4u * 4096);
    EXPECT_EQ(volume.BlockSize(), 4096u);
    EXPECT_EQ(ffs2test::Listing(volume), std::vector<std::string>{"DOCS"});
    EXPECT_FALSE(ImageLockFree()) << "held while the volume lives";
  }
  EXPECT_TRUE(ImageLockFree()) << "closed with the object";
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CardVolumeTest, ACardWithoutBootRecordIsNotMounted) {
  // Every byte is 0xFF, as on erased flash, so there is no boot record to find. Mount answers 0
  // without printing anything.
  UseCard(Bytes(4 * 4096, 0xFF), 4096);
  {
    // The inner block destroys the object before the lock is checked: even a card that did not
    // mount must be let go.
    CardVolume card(ffs2test::SOCKET_0);
    EXPECT_EQ(card.Mount(), 0);
  }
  EXPECT_TRUE(ImageLockFree());
  EXPECT_EQ(out.Text(), "");
}

// Flash can turn a 1 bit into 0 by writing, but only an erase brings it back to 1. Under write
// verify a write that would need a 0 to become 1 fails, so the success of every call here shows
// that the structures are written in an order that only clears bits.
TEST_F(CardVolumeTest, NoWriteNeedsABitSetUnderWriteVerify) {
  UseCard("card 6 8192\nformat\n");
  TurnOnWriteVerify();
  const Bytes big = Pattern(10000, 1);
  {
    CardVolume card(ffs2test::SOCKET_0);
    ASSERT_EQ(card.Mount(), 1);
    Ffs2Volume& volume = card.Volume();
    ASSERT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS"), Error::None);
    ASSERT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS\\OLD"), Error::None);
    // The paths put a file one level down, in the root and two levels down, so that entries are
    // linked into three different directories.
    for (const char* path : {"DOCS\\A.TXT", "B", "DOCS\\OLD\\C.DAT"}) {
      uint16_t handle = 0xFFFF;
      ASSERT_EQ(volume.CreateCardFile(volume.RootPath(), path, 0x20, 0x3A21, 0x6000, &handle),
                Error::None)
          << path;
      uint16_t written = 0;
      EXPECT_EQ(volume.WriteCardFile(handle, big.data(), 3000, &written), Error::None) << path;
      EXPECT_EQ(written, 3000) << path;
      // An empty write between two real ones must succeed and leave the position alone: 3000 + 0 +
      // 2000 bytes have to end up as one run of 5000.
      EXPECT_EQ(volume.WriteCardFile(handle, big.data() + 3000, 0, &written), Error::None) << path;
      EXPECT_EQ(written, 0) << path;
      EXPECT_EQ(volume.WriteCardFile(handle, big.data() + 3000, 2000, &written), Error::None)
          << path;
      EXPECT_EQ(written, 2000) << path;
      EXPECT_EQ(volume.CloseCardFile(handle), Error::None) << path;
    }
  }
  // The first volume has been closed by the end of its block. Reloading the bay makes the checks
  // below read what was really stored on the card.
  cardbay::ReloadBay();
  CardVolume card(ffs2test::SOCKET_0);
  ASSERT_EQ(card.Mount(), 1);
  Ffs2Volume& volume = card.Volume();
  const Bytes expected(big.begin(), big.begin() + 5000);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "DOCS\\A.TXT"), expected);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "B"), expected);
  EXPECT_EQ(ffs2test::ReadWholeFile(volume, "DOCS\\OLD\\C.DAT"), expected);
  // Entries are listed in the order they were created, and only those of the root, so OLD does not
  // appear.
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
  // The new entry needs 1 bits where the card already holds 0x00. The refused write reaches the
  // caller as BadStructure.
  EXPECT_EQ(volume.MakeCardDirectory(volume.RootPath(), "DOCS"), Error::BadStructure);
}

}  // namespace
