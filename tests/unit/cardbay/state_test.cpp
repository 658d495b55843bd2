// The state file: what it holds, that a later run starts from it, and that it never
// loses what another run wrote meanwhile.
#include "bayfixture.h"

namespace baytest {
namespace {

TEST_F(BayTest, StateFileHoldsEverythingARunChanged) {
  // Drives count from A = 1, so the literal 4 below is D:, on socket 1, and DRIVE_E is 5.
  UseBay(
      "[services]\nsockets = 2\n[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n"
      "[socket 1]\ncard = sram\nsize = 1K\ndrive = D\n");
  ASSERT_EQ(ZORPRemovePower(1), 1u);
  ASSERT_EQ(ZORPUnMountTARNEXVolume(DRIVE_E), 1u);
  ASSERT_EQ(ZORPUnMountTARNEXVolume(4), 1u);
  // A packet is built from its length and its subfunction. For 0xC1 the flag number is the 32-bit
  // value at offset 6 and its new setting the 16-bit value at 10. The other two carry their
  // setting at offset 6.
  Packet flag(12, 0xC1), verify(8, 0xB1), ftl(8, 0xBA);
  flag.Set32(6, 4);
  flag.Set16(10, 1);
  verify.Set16(6, 1);
  ftl.Set16(6, 0);
  ASSERT_EQ(Send("BRENNIK", flag), 0u);
  ASSERT_EQ(Send("MIRVA", verify), 0u);
  ASSERT_EQ(Send("BRENNIK", ftl), 0u);
  // All five private flags are written although only flag 4 was changed; 0 and 3 are on by
  // default. Power is listed only for the socket that was turned off, and the unmounted letters
  // come out in alphabetical order although E was unmounted before D.
  EXPECT_EQ(ReadFile("bay.ini.state"),
            "; card bay state: what earlier runs changed outside the cards\n"
            "power 1 = off\n"
            "private_flag 0 = on\nprivate_flag 1 = off\nprivate_flag 2 = off\n"
            "private_flag 3 = on\nprivate_flag 4 = on\n"
            "ftl_support = off\nread_verify = on\nunmounted = D E\n");
}

TEST_F(BayTest, LaterRunStartsFromTheStateFile) {
  // The file must exist before UseBay, since the bay takes its state from there. A line starting
  // with # is passed over, and the drive letter may be lower case.
  WriteFile("bay.ini.state",
            "# written by hand\npower 0 = off\nprivate_flag 2 = on\nunmounted = e\n");
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  uint32_t mode, power, code = 25;
  // The query itself succeeds for a socket that is off; only the power value tells the state.
  ASSERT_EQ(ZORPQueryPower(0, &mode, &power, &code), 1u);
  EXPECT_EQ(power, 0u);
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 0u);
  Packet query(12, 0xC2);
  query.Set32(6, 2);
  ASSERT_EQ(Send("BRENNIK", query), 0u);
  EXPECT_EQ(query.Get16(10), 1);
  query.Set32(6, 0);
  ASSERT_EQ(Send("BRENNIK", query), 0u);
  EXPECT_EQ(query.Get16(10), 1) << "flags the file does not name keep their defaults";
}

TEST_F(BayTest, StateOfSocketsNoLongerInTheBayIsKeptButUnused) {
  // Socket 9 lies outside this bay of one socket. Its line must neither make the load fail nor
  // touch socket 0, which stays on.
  WriteFile("bay.ini.state", "power 9 = off\n");
  UseBay("[services]\nsockets = 1\n");
  uint32_t mode, power, code = 25;
  EXPECT_EQ(ZORPQueryPower(0, &mode, &power, &code), 1u);
  EXPECT_EQ(power, 1u);
}

TEST_F(BayTest, ChangesOfAnotherRunMeanwhileAreKept) {
  UseBay("[services]\nsockets = 2\n");
  ASSERT_EQ(ZORPRemovePower(0), 1u);
  // Another run changes the state while this one is still going.
  WriteFile("bay.ini.state", "power 0 = off\nprivate_flag 1 = on\n");
  // There is no reload in between, so this change has to be merged with what the file holds now.
  // Flag 1 is off by default, so finding it on afterwards proves that the other run's line was
  // taken over and not replaced from memory.
  ASSERT_EQ(ZORPRemovePower(1), 1u);
  std::string state = ReadFile("bay.ini.state");
  EXPECT_NE(state.find("private_flag 1 = on\n"), std::string::npos) << state;
  EXPECT_NE(state.find("power 1 = off\n"), std::string::npos) << state;
}

TEST_F(BayTest, NoStateFileUntilSomethingChanges) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  // A call that succeeds without changing anything must not create the file, and neither must a
  // query.
  ASSERT_EQ(ZORPRestorePower(0), 1u);  // it is on already
  Packet query(12, 0xC2);
  ASSERT_EQ(Send("BRENNIK", query), 0u);
  EXPECT_FALSE(FileExists("bay.ini.state"));
}

}  // namespace
}  // namespace baytest
