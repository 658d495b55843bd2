// The walk of the check: the space counted on a card the library wrote.
#include <gtest/gtest.h>

#include "ffs2/spacecount.h"
#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

TEST(SpaceCount, WhatTheLibraryWritesAddsUp) {
  auto volume = ffs2test::MountedVolume("card 4 512\nformat\n");
  ASSERT_EQ(volume->MakeCardDirectory(volume->RootPath(), "D"), Error::None);
  uint16_t handle = 0xFFFF;
  ASSERT_EQ(volume->CreateCardFile(volume->RootPath(), "D\\F", 0x20, 0, 0, &handle), Error::None);
  const ffs2test::Bytes data = ffs2test::Pattern(700);
  uint16_t written = 0;
  ASSERT_EQ(volume->WriteCardFile(handle, data.data(), 700, &written), Error::None);
  ASSERT_EQ(written, 700);
  volume->CloseCardFile(handle);
  SpaceCounters counters;
  ASSERT_EQ(CountTree(*volume, NO_ENTRY, &counters), Error::None);
  EXPECT_EQ(counters.fileBytes, 700u);
  EXPECT_EQ(counters.directoryBytes, 66u);
  // 700 bytes do not fit one 512-byte block: at least two extents.
  EXPECT_GE(counters.fileControlBytes, 33u + 2 * 25);
  EXPECT_EQ((counters.fileControlBytes - 33) / 25 * 12 + 6 * 3, counters.allocationBytes);
}

// The check's walk takes every entry of a directory chain, deleted and replaced ones too,
// and goes on from a file information entry met there by its pointer at offset 6, as the
// format links those; the listing goes on by the sibling pointer.
TEST(SpaceCount, AnInformationEntryInADirectoryChainGoesOnAtOffsetSix) {
  const std::string tree = "card 4 512\nformat\nfile \\A.TXT\nfile \\B.TXT\nfile \\C.TXT\n";
  struct Case {
    const char* name;
    std::string change;
    uint32_t fileControlBytes;
    uint32_t allocationBytes;
  };
  const Case cases[] = {
      // The root, A, B and C.
      {"sound chain", "", 3 * DirectoryEntry::SIZE, 4 * AllocationEntry::SIZE},
      // A deleted information entry leads straight to C: B is not met.
      {"deleted information entry", "set \\A.TXT status=0xFA primary=@\\C.TXT\n",
       DirectoryEntry::SIZE, 3 * AllocationEntry::SIZE},
      // Replaced: its replacement is followed, not either onward pointer.
      {"replaced information entry",
       "set \\A.TXT status=0xDA primary=@\\B.TXT secondary=@\\C.TXT\n", DirectoryEntry::SIZE,
       3 * AllocationEntry::SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto volume = ffs2test::MountedVolume(tree + c.change);
    SpaceCounters counters;
    ASSERT_EQ(CountTree(*volume, NO_ENTRY, &counters), Error::None);
    EXPECT_EQ(counters.fileControlBytes, c.fileControlBytes);
    EXPECT_EQ(counters.allocationBytes, c.allocationBytes);
  }
}

}  // namespace
