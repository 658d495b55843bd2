#include <gtest/gtest.h>

#include "commands/transferdata.h"

namespace {

struct PercentCase {
  uint32_t done;
  uint32_t length;
  uint16_t expected;
};

const PercentCase PERCENT_CASES[] = {
    // Up to 512 bytes: counted in bytes.
    {0, 300, 0},
    {150, 300, 50},
    {299, 300, 99},
    {300, 300, 100},
    {1, 512, 0},
    {512, 512, 100},
    // Longer: counted in whole 512-byte units, so a 1,000-byte transfer ends at 100.
    {1000, 1000, 100},
    {511, 1000, 0},
    {512, 1024, 50},
    {32768, 40000, 82},
    {40000, 40000, 100},
    {0x8000, 0x18000, 33},
    {0x10000, 0x18000, 66},
    // The largest transfer: the unit product stays within 32 bits.
    {0x80000000, 0xFFFFFFFF, 50},
    {0xFFFF8000, 0xFFFFFFFF, 99},
    {0xFFFFFFFF, 0xFFFFFFFF, 100},
};

TEST(TransferProgress, PercentDoneFromBytesOrFrom512ByteUnits) {
  for (const PercentCase& c : PERCENT_CASES) {
    EXPECT_EQ(TransferPercent(c.done, c.length), c.expected) << c.done << " of " << c.length;
  }
}

}  // namespace
