// The geometry an empty FFS2 volume needs.
#include <gtest/gtest.h>

#include "ffs2/formatwriters.h"

using namespace ffs2;

namespace {

// The limits show in neighbouring cases: at least one whole block, no more than 0xFFFF of them,
// and blocks of 85 bytes or more; a block size of 0 is answered with false.
TEST(Ffs2Geometry, WhatTheFormatCanHold) {
  struct Case {
    uint32_t mediaSize;
    uint32_t blockSize;
    bool fits;
  } cases[] = {
      {0x40000, 0x10000, true},   {0x10000, 0x10000, true},     {0xFFFF, 0x10000, false},
      {0x100, 0, false},          {85 * 4, 85, true},           {84 * 4, 84, false},
      {0xFFFF * 512u, 512, true}, {0x10000 * 512u, 512, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ffs2GeometryFits(c.mediaSize, c.blockSize), c.fits)
        << c.mediaSize << " / " << c.blockSize;
}

}  // namespace
