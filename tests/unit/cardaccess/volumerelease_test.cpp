// The release the front end registers for the end of every run: every volume of the run is
// closed when, and only when, the run ends.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "cardaccess/volumerelease.h"
#include "cardlibs/zorp.h"
#include "console/messages.h"
#include "endstatus.h"
#include "scriptedconsole.h"
#include "tracedbay.h"

namespace {

class VolumeRelease : public ::testing::Test {
 protected:
  TracedBay bay;
  ScriptedConsole out;
  ConsoleFixtureGuard guard{out};
};

TEST_F(VolumeRelease, EndRunClosesEveryVolumeOfTheRun) {
  OnRunEnd(ReleaseCardVolumes);  // as the front end registers it
  // A run has always met the bay before it ends (the bay loads on its first real call).
  uint32_t handle = 0xFFFF;
  ZORPGethClient("TARNEX", &handle);
  EXPECT_EQ(bay.Calls().find("ZORPCloseTARNEXVolumes("), std::string::npos);
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_FATAL | 0x23); }), 35);
  EXPECT_NE(bay.Calls().find("ZORPCloseTARNEXVolumes("), std::string::npos) << bay.Calls();
}

TEST_F(VolumeRelease, ReportThatGoesOnClosesNothing) {
  OnRunEnd(ReleaseCardVolumes);
  ShowMessage(MSG_FATAL | 0x23);
  AlertMessage(0);
  EXPECT_EQ(bay.Calls().find("ZORPCloseTARNEXVolumes("), std::string::npos) << bay.Calls();
}

}  // namespace
