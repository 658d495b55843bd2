// Card Services itself: GetCardServicesInfo, GetStatus, unknown functions, and
// `present = no`.
#include "bayfixture.h"

namespace baytest {
namespace {

// The packet is filled with 0xEE first, so a byte the call leaves alone can be told from one it
// set to 0. That matters at offset 14, the first byte past the fields.
TEST_F(BayTest, CardServicesInfoReportsCountRevisionAndLevel) {
  UseBay("[services]\nlevel = 0x0321\nrevision = 0x0123\nsockets = 4\n");
  uint8_t info[17];
  std::fill(std::begin(info), std::end(info), 0xEE);
  uint32_t zero = 0;
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, &zero, sizeof info, info), 0u);
  // Each word is stored low byte first: revision 0x0123 becomes 0x23, 0x01 and level 0x0321
  // becomes 0x21, 0x03. The first word, 14, is the number of bytes the call filled in, not the 17
  // it was offered.
  const uint8_t expected[14] = {14, 0, 'C', 'S', 4, 0, 0x23, 0x01, 0x21, 0x03, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), info));
  EXPECT_EQ(info[14], 0xEE) << "nothing written beyond the fields";
}

// Ten bytes reach just past the level word at offsets 8 and 9, so a length of 9 is refused and 10
// accepted. The first word then reports 10 instead of 14, as the later fields had no room. A null
// packet is refused whatever length goes with it.
TEST_F(BayTest, CardServicesInfoNeedsRoomUpToTheLevel) {
  UseBay("[services]\nsockets = 2\n");
  uint8_t info[10] = {};
  EXPECT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, 9, info), CS_BAD_ARGS);
  EXPECT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, 17, nullptr), CS_BAD_ARGS);
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, 10, info), 0u);
  EXPECT_EQ(info[0], 10);
  EXPECT_EQ(info[4], 2);
}

TEST_F(BayTest, NoSocketsIsReported) {
  UseBay("[services]\nsockets = 0\n");
  // The first six bytes start as 0xFF, so the socket count of 0 read at offsets 4 and 5 must have
  // been written by the call.
  uint8_t info[17] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  EXPECT_EQ(info[4] | (info[5] << 8), 0);
  // Sockets are numbered from 0, so in a bay without sockets even number 0 is out of range.
  uint32_t code = 0;
  CardState(0, &code);
  EXPECT_EQ(code, CS_BAD_SOCKET);
}

// One row of the status table. The state is compared only when the code is CS_SUCCESS, so the 0 in
// the failing rows is a filler.
struct StatusCase {
  uint16_t socket;
  uint32_t code;
  uint16_t state;
};

// Names the case in test listings.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << "socket " << c.socket;
}

class SocketStatus : public BayTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SocketStatus, CardStateOfEachSocket) {
  // Socket 3 has no section, yet it exists because the count is 5. Socket 2 is empty but write
  // protected, which shows that protection is reported only together with a card.
  UseBay(
      "[services]\nsockets = 5\n"
      "[socket 0]\nsize = 1K\n"
      "[socket 1]\ncard = sram\nsize = 1K\nwrite_protect = yes\n"
      "[socket 2]\ncard = empty\nwrite_protect = yes\n"
      "[socket 4]\ncard = other\nsize = 1K\n");
  const StatusCase& c = GetParam();
  // A start value found in no row makes a call that leaves the code unset fail the comparison.
  uint32_t code = 0xDEAD;
  uint16_t state = CardState(c.socket, &code);
  EXPECT_EQ(code, c.code);
  if (c.code == CS_SUCCESS) {
    EXPECT_EQ(state, c.state);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocketStatus,
    ::testing::Values(StatusCase{0, CS_SUCCESS, 0x0080},  // FLASH card
                      StatusCase{1, CS_SUCCESS, 0x0081},  // write protected
                      StatusCase{2, CS_SUCCESS, 0x0000},  // empty socket
                      StatusCase{3, CS_SUCCESS, 0x0000},  // socket without a section
                      StatusCase{4, CS_SUCCESS, 0x0080},  // a card of kind other
                      StatusCase{5, CS_BAD_SOCKET, 0},    // beyond the bay
                      StatusCase{0x8000, CS_BAD_SOCKET, 0}));

TEST_F(BayTest, StatusPacketMustHoldItsFields) {
  UseBay("[socket 0]\nsize = 1K\n");
  uint8_t packet[6] = {};
  // The fields take 6 bytes, so 5 is the longest length that must still be refused.
  EXPECT_EQ(DoCS(CS_GET_STATUS, nullptr, nullptr, 5, packet), CS_BAD_ARGS);
  EXPECT_EQ(DoCS(CS_GET_STATUS, nullptr, nullptr, 6, nullptr), CS_BAD_ARGS);
}

TEST_F(BayTest, OtherFunctionsAreUnsupported) {
  UseBay("[socket 0]\nsize = 1K\n");
  // The packet has ample room, so the refusal must come from the function number and not from the
  // length.
  uint8_t packet[32] = {};
  EXPECT_EQ(DoCS(0x10, nullptr, nullptr, sizeof packet, packet), CS_UNSUPPORTED_FUNCTION);
}

TEST_F(BayTest, AbsentCardServicesFailEveryCall) {
  // Socket 0 has a card and a drive letter, so each failure below comes from `present = no` and
  // not from an incomplete bay.
  UseBay("[services]\npresent = no\n[socket 0]\nsize = 64K\nerase_block = 64K\ndrive = E\n");
  uint8_t info[17] = {};
  EXPECT_NE(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  uint32_t code = 0;
  CardState(0, &code);
  EXPECT_NE(code, 0u);
  uint32_t handle = 0xFFFF;
  uint32_t result = ZORPGethClient("TARNEX", &handle);
  EXPECT_NE(result, 0u);
  // 31 (0x1F) is the answer for an unknown client name. Absent services must give a different
  // failure, so that a caller can tell the two apart.
  EXPECT_NE(result, 31u);
  EXPECT_EQ(ZORPOpenTARNEXVolume(DRIVE_E), 0u);
  EXPECT_EQ(ZORPDrive2Skt(DRIVE_E), 0xFFFFu);
  EXPECT_EQ(ZORPGetCardMediaType(DRIVE_E), 0xFFFFu);
  uint32_t mode, power, cs = 25;
  EXPECT_EQ(ZORPQueryPower(0, &mode, &power, &cs), 0u);
  EXPECT_EQ(ZORPRestorePower(0), 0u);
}

TEST_F(BayTest, FaultIsReportedOnceAndStaysUntilReload) {
  // The unknown key makes the whole bay faulty. All three calls fail, but stderr gets a single
  // line, from the first of them.
  UseBay("[services]\nbogus = 1\n");
  testing::internal::CaptureStderr();
  uint8_t info[17] = {};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // Loading a correct bay clears the fault within the same process.
  UseBay("[services]\nsockets = 1\n");
  EXPECT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
}

}  // namespace
}  // namespace baytest
