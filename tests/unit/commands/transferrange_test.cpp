/*
 * Checks the decision whether an address and length fit on a card of a given size, by running a
 * table of boundary cases through CheckTransferRange. A second test pins the numbers and class of
 * the two errors it can return.
 */
#include <gtest/gtest.h>

#include "commands/rawtransfer.h"

namespace {

struct RangeCase {
  const char* name;
  uint32_t address;
  uint32_t length;
  uint32_t cardSize;
  MessageCode expected;
};

// The address must lie below the card size even when the length is 0, and it is judged before the
// length. On the largest card 0xFFFFFF00 + 0xFF ends exactly at the size, while one byte more
// wraps to 0.
const RangeCase RANGE_CASES[] = {
    {"whole card", 0, 0x20000, 0x20000, RANGE_ON_CARD},
    {"last byte", 0x1FFFF, 1, 0x20000, RANGE_ON_CARD},
    {"nothing at the last byte", 0x1FFFF, 0, 0x20000, RANGE_ON_CARD},
    {"one byte past the end", 0x1FFFF, 2, 0x20000, MSG_CANNOT_TRANSFER_LENGTH},
    {"offset at the card size", 0x20000, 0, 0x20000, MSG_OFFSET_BEYOND_CARD},
    {"offset beyond the card", 0x30000, 1, 0x20000, MSG_OFFSET_BEYOND_CARD},
    {"empty card", 0, 0, 0, MSG_OFFSET_BEYOND_CARD},
    // 0x10 + 0xFFFFFFF8 is 8 in 32 bits, which would seem to fit.
    {"sum wraps past 32 bits", 0x10, 0xFFFFFFF8, 0x20000, MSG_CANNOT_TRANSFER_LENGTH},
    {"largest card, range to its end", 0xFFFFFF00, 0xFF, 0xFFFFFFFF, RANGE_ON_CARD},
    {"largest card, sum wraps to 0", 0xFFFFFF00, 0x100, 0xFFFFFFFF, MSG_CANNOT_TRANSFER_LENGTH},
};

TEST(TransferRange, AddressAndLengthAgainstTheCard) {
  for (const RangeCase& c : RANGE_CASES) {
    EXPECT_EQ(CheckTransferRange(c.address, c.length, c.cardSize), c.expected) << c.name;
  }
}

TEST(TransferRange, MessagesAreTheFatalOffsetAndLengthErrors) {
  EXPECT_EQ(MSG_OFFSET_BEYOND_CARD, MSG_FATAL | 49u);
  EXPECT_EQ(MSG_CANNOT_TRANSFER_LENGTH, MSG_FATAL | 50u);
}

}  // namespace
