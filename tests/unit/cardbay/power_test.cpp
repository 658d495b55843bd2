// Socket power: the query, switching, the knob that refuses it, and what persists.
#include "bayfixture.h"

namespace baytest {
namespace {

// Switches socket power off and on through the library and reads it back with Query, which gathers
// the call's result and its three outputs into one report. Changes are tried within a run, across
// Reload and where they must be refused.
struct PowerReport {
  uint32_t result;
  uint32_t mode;
  uint32_t power;
  uint32_t code;
};

PowerReport Query(uint32_t socket) {
  // Each output starts at a value the tests do not expect, so one the call left untouched shows
  // up.
  PowerReport report{0, 0xEE, 0xEE, 25};
  report.result = ZORPQueryPower(socket, &report.mode, &report.power, &report.code);
  return report;
}

TEST_F(BayTest, ModeIsReportedWhateverThePower) {
  UseBay(
      "[services]\nsockets = 3\n[socket 0]\nsize = 1K\npower_mode = 7\n"
      "[socket 1]\ncard = empty\npower = off\npower_mode = 2\n");
  PowerReport on = Query(0);
  EXPECT_EQ(on.result, 1u);
  EXPECT_EQ(on.mode, 7u);
  EXPECT_EQ(on.power, 1u);
  EXPECT_EQ(on.code, 0u);
  PowerReport off = Query(1);
  EXPECT_EQ(off.mode, 2u);
  EXPECT_EQ(off.power, 0u);
  // Socket 2 has no section of its own, so this shows the defaults: mode 0 and power on.
  PowerReport plain = Query(2);
  EXPECT_EQ(plain.result, 1u);
  EXPECT_EQ(plain.mode, 0u) << "Active";
  EXPECT_EQ(plain.power, 1u);
  ASSERT_EQ(ZORPRemovePower(0), 1u);
  EXPECT_EQ(Query(0).mode, 7u);
  EXPECT_EQ(Query(0).power, 0u);
}

TEST_F(BayTest, SocketBeyondTheBayLeavesBadSocket) {
  UseBay("[services]\nsockets = 2\n");
  PowerReport beyond = Query(2);
  EXPECT_EQ(beyond.result, 0u);
  EXPECT_EQ(beyond.code, CS_BAD_SOCKET);
  EXPECT_EQ(ZORPRemovePower(2), 0u);
  // 0x10000 has zero in its low 16 bits, so it addresses socket 0.
  EXPECT_EQ(ZORPRestorePower(0x10000), 1u) << "the socket is the low 16 bits";
  uint32_t mode, power;
  // Socket 0 exists, so the null code pointer alone makes the query fail.
  EXPECT_EQ(ZORPQueryPower(0, &mode, &power, nullptr), 0u);
}

TEST_F(BayTest, PowerChangesPersistAcrossRuns) {
  UseBay("[services]\nsockets = 2\n[socket 0]\nsize = 1K\n");
  ASSERT_EQ(ZORPRemovePower(0), 1u);
  ASSERT_EQ(ZORPRemovePower(1), 1u);
  // Socket 1 goes off and on again, so the reload must bring back the latest state, not merely any
  // change.
  ASSERT_EQ(ZORPRestorePower(1), 1u);
  Reload();
  EXPECT_EQ(Query(0).power, 0u);
  EXPECT_EQ(Query(1).power, 1u);
  ASSERT_EQ(ZORPRestorePower(0), 1u);
  Reload();
  EXPECT_EQ(Query(0).power, 1u);
}

TEST_F(BayTest, PowerFailsKnobRefusesBothWays) {
  UseBay("[socket 0]\nsize = 1K\npower_fails = yes\n");
  EXPECT_EQ(ZORPRemovePower(0), 0u);
  EXPECT_EQ(ZORPRestorePower(0), 0u);
  EXPECT_EQ(Query(0).power, 1u);
  EXPECT_EQ(Query(0).result, 1u) << "the query still answers";
}

TEST_F(BayTest, ChangeThatCannotBeKeptIsRefused) {
  UseBay("[socket 0]\nsize = 1K\n");
  ASSERT_EQ(Query(0).power, 1u);
  std::filesystem::create_directory(Path("bay.ini.state"));  // the state file cannot be written
  EXPECT_EQ(ZORPRemovePower(0), 0u);
  // A power change that cannot be written must not take effect for the current run either.
  EXPECT_EQ(Query(0).power, 1u);
  Packet set(12, 0xC1);
  set.Set32(6, 1);
  set.Set16(10, 1);
  EXPECT_NE(Send("BRENNIK", set), 0u);
}

}  // namespace
}  // namespace baytest
