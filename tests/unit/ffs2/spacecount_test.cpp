// The walk of the check: the space counted on a card the library wrote.
#include <gtest/gtest.h>

#include "ffs2/spacecount.h"
#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

TEST(SpaceCount, WhatTheLibraryWritesAddsUp) {
  auto volume = ffs2test::MountedVolume("card 4 512\nformat\n");
  ASSERT_EQ(volume->MakeCardDirectory("D"), 1);
  const uint16_t handle = volume->CreateCardFile("D\\F", 0x20, 0, 0);
  const ffs2test::Bytes data = ffs2test::Pattern(700);
  ASSERT_EQ(volume->WriteCardFile(handle, data.data(), 700), 700);
  volume->CloseCardFile(handle);
  SpaceCounters counters;
  ASSERT_EQ(CountTree(*volume, NO_ENTRY, &counters), 1);
  EXPECT_EQ(volume->status, StatusOk);
  EXPECT_EQ(counters.fileBytes, 700u);
  EXPECT_EQ(counters.directoryBytes, 66u);
  // 700 bytes do not fit one 512-byte block: at least two extents.
  EXPECT_GE(counters.fileControlBytes, 33u + 2 * 25);
  EXPECT_EQ((counters.fileControlBytes - 33) / 25 * 12 + 6 * 3, counters.allocationBytes);
}

}  // namespace
