// The FLASH client's card size, as the raw transfer asks for it.
#include "commands/rawtransfer.h"
#include "transferfixture.h"

namespace {

using namespace transfertest;

using CardSizeTest = TransferTest;

TEST_F(CardSizeTest, FlashClientAnswersForFlashCardsOnly) {
  struct SizeCase {
    const char* card;
    uint16_t valid;
    uint32_t size;
  };
  const SizeCase cases[] = {
      {"flash", 1, 0x18000},
      {"sram", 0, 0},
      {"ata", 0, 0},
  };
  for (const SizeCase& c : cases) {
    UseCard(c.card, {});
    // Neither 0 nor 1, so both expected answers prove that the call stored a value. The same holds
    // for the size.
    uint16_t valid = 0x5555;
    uint32_t size = 0x5555;
    EXPECT_EQ(EndStatusOf([&] { size = CardSizeRequest(0, &valid); }), RETURNED) << c.card;
    EXPECT_EQ(valid, c.valid) << c.card;
    EXPECT_EQ(size, c.size) << c.card;
  }
}

TEST_F(CardSizeTest, FailedRequestIsNoErrorAndLeavesValidSet) {
  UseCard("flash", {}, "", "fail_request = BB=19\n");
  // Starts at 0 so that the 1 below must come from the call. After a failed request only the size
  // of 0 tells the caller that nothing is known, since valid reads as for a good answer.
  uint16_t valid = 0;
  uint32_t size = 0x5555;
  EXPECT_EQ(EndStatusOf([&] { size = CardSizeRequest(0, &valid); }), RETURNED);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Shown(), "");
}

TEST_F(CardSizeTest, MissingFlashClientEndsTheRunWhateverTheCard) {
  UseCard("sram", {}, "", "clients = TARNEX MIRVA\n");
  uint16_t valid = 0;
  // An SRAM card would only get the answer 0, but without the client the run ends before the kind
  // of card matters.
  EXPECT_EQ(EndStatusOf([&] { CardSizeRequest(0, &valid); }), 17);
  EXPECT_EQ(Shown(), "\nERROR:   BRENNIK is not installed.\n");
}

}  // namespace
