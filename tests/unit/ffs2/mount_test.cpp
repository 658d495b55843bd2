// Finding the boot record: which blocks qualify, and that a card without one is not FFS2.
#include <gtest/gtest.h>

#include "ffs2/ffs2image.h"
#include "ffs2/memoryvolume.h"

using namespace ffs2;

namespace {

using ffs2test::CardImage;
using ffs2test::ImageScript;

struct MountCase {
  const char* name;
  const char* image;
  // Serves twice: as a yes or no that picks the expected error, and as the number
  // RootPath().Count() must give, 1 after a mount and 0 without one.
  uint16_t mounted;
  EntryPointer root;
};

// A pointer holds the logical block in its high 16 bits and the allocation entry in its low 16. So
// boot=0x00000053 asks for entry 83, which needs 20 + 6 * 83 = 518 bytes of a 512-byte block. With
// offset=500 the 26-byte record would end at 526, also too far. In the last row the bytes 05 00 01
// 00 are the little-endian root pointer 0x00010005.
const MountCase MOUNT_CASES[] = {
    {"freshly formatted", "card 3 512\nformat\n", 1, 0x00000001},
    {"erased card", "card 3 512\n", 0, NO_ENTRY},
    {"zeroed card",
     "card 2 512\npoke 0 00\npoke 498 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
     "poke 1010 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n",
     0, NO_ENTRY},
    {"boot mark missing from the trailer", "card 3 512\nformat\ntrailer 0 status=0xC3FF\n", 0,
     NO_ENTRY},
    {"block not usable", "card 3 512\nformat\ntrailer 0 status=0xC3CE\n", 0, NO_ENTRY},
    {"pointer names another logical block", "card 3 512\nformat\ntrailer 0 boot=0x00010000\n", 0,
     NO_ENTRY},
    {"bad signature", "card 3 512\nformat\npoke 0 A5 F0\n", 0, NO_ENTRY},
    {"bad second version", "card 3 512\nformat\npoke 8 00 03\n", 0, NO_ENTRY},
    {"allocation index beyond the block", "card 3 512\nformat\ntrailer 0 boot=0x00000053\n", 0,
     NO_ENTRY},
    {"record offset beyond the block", "card 3 512\nformat\nalloc 0 0 offset=500\n", 0, NO_ENTRY},
    {"root pointer taken from the record", "card 3 512\nformat\npoke 18 05 00 01 00\n", 1,
     0x00010005},
};

TEST(Mount, FindsTheBootRecordByTheTrailers) {
  for (const MountCase& c : MOUNT_CASES) {
    const CardImage card = ImageScript::Build(c.image);
    MemoryVolume volume(card.bytes);
    EXPECT_EQ(volume.MountImage(card.blockSize), c.mounted ? Error::None : Error::NotFfs2)
        << c.name;
    EXPECT_EQ(volume.RootDirectory(), c.root) << c.name;
    EXPECT_EQ(volume.RootPath().Count(), c.mounted) << c.name;
  }
}

// Offset 1024 is the start of physical block 2, and 1516 is its end, 1536, less the 20 bytes at
// which entry 0 lies. The trailer's pointer names logical block 1, entry 0, which agrees with the
// block's own logical number, as a boot pointer must.
TEST(Mount, TheFirstQualifyingBlockWins) {
  // Block 2 (logical 1) holds a second boot record naming another root; block 0 is
  // disqualified, so block 2's record is the one mounted.
  const CardImage card = ImageScript::Build(
      "card 3 512\nformat\nblock 1\n"
      "poke 1024 A5 F1 00 00 00 00 00 02 00 02 03 00 01 00 00 02 00 00 07 00 01 00 FF FF 00 00\n"
      "poke 1516 3F 00 00 00 1A 00\n"  // entry 0 of block 2: offset 0, 26 bytes
      "trailer 2 boot=0x00010000 status=0xC3FE\n");
  MemoryVolume both(card.bytes);
  ASSERT_EQ(both.MountImage(512), Error::None);
  EXPECT_EQ(both.RootDirectory(), 1u) << "block 0 comes first";

  ffs2test::Bytes withoutFirst = card.bytes;
  // The status is little-endian, so its low byte comes first, at 510. Going from 0xFE to 0xFF
  // turns the low three bits from 6 into 7.
  withoutFirst[512 - 2] = 0xFF;  // block 0's status low byte: boot mark gone
  MemoryVolume second(withoutFirst);
  ASSERT_EQ(second.MountImage(512), Error::None);
  EXPECT_EQ(second.RootDirectory(), 0x00010007u);
}

TEST(Mount, GeometryThatCannotHoldTheFormat) {
  const CardImage card = ImageScript::Build("card 3 512\nformat\n");
  struct Case {
    const char* name;
    uint32_t mediaSize;
    uint32_t blockSize;
  } cases[] = {
      {"block size 0", 1536, 0},
      {"block smaller than its trailer", 1536, 13},
      {"media smaller than one block", 511, 512},
  };
  for (const auto& c : cases) {
    MemoryVolume volume(card.bytes);
    // Mount is called directly because MountImage would pass the image's real size, 1536. A block
    // of 13 bytes is one short of the 14-byte trailer.
    EXPECT_EQ(volume.Mount(c.mediaSize, c.blockSize), Error::NotFfs2) << c.name;
    EXPECT_EQ(volume.BlockCount(), 0u) << c.name;
  }
}

TEST(Mount, ARemainderAfterTheLastBlockIsNotUsed) {
  ffs2test::Bytes bytes = ImageScript::Build("card 3 512\nformat\n").bytes;
  bytes.resize(bytes.size() + 300, 0x00);
  MemoryVolume volume(bytes);
  ASSERT_EQ(volume.MountImage(512), Error::None);
  // The image is now 1536 + 300 = 1836 bytes, and 1836 / 512 rounds down to 3.
  EXPECT_EQ(volume.BlockCount(), 3u);
  BlockTrailer trailer;
  EXPECT_EQ(volume.ReadTrailer(3, &trailer), Error::ReadFailed) << "no block 3 in the remainder";
}

TEST(Mount, AFailingReadIsNotAMount) {
  const CardImage card = ImageScript::Build("card 3 512\nformat\n");
  MemoryVolume volume(card.bytes);
  // The same card mounts in the first row of MOUNT_CASES, so the fault alone decides the result,
  // and it comes back as NotFfs2 rather than ReadFailed.
  volume.FailReadsFrom(0);
  EXPECT_EQ(volume.MountImage(512), Error::NotFfs2);
}

}  // namespace
