// The card session: a target held as one drive and socket, closed exactly once, whether by
// the command, by the session going, or by the end of the run.
#include "cardaccess/cardsession.h"

#include <cstdio>
#include <sstream>

#include "cardlibs/zorp.h"
#include "foursocketbay.h"

namespace sessiontest {
namespace {

using cardaccesstest::DRIVE_E;
using cardaccesstest::DRIVE_Z;
const std::string CLOSE_E = "ZORPCloseTARNEXVolume(drive=5) = 0x1";
const std::string CLOSE_ALL = "ZORPCloseTARNEXVolumes() = 0x1";

class Session : public cardaccesstest::FourSocketBayTest {
 protected:
  // A fresh call trace for each bay.
  void UseFourSockets() {
    std::remove(Path("calls.log").c_str());
    FourSocketBayTest::UseFourSockets();
  }

  // The trace lines that close volumes, in order.
  std::vector<std::string> Closes() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile("calls.log"));
    for (std::string line; std::getline(text, line);)
      if (line.rfind("ZORPCloseTARNEXVolume", 0) == 0) lines.push_back(line);
    return lines;
  }
};

TEST_F(Session, HoldsTheTargetsDriveAndSocketAndClosesOnceWhenItGoes) {
  for (const auto& row : cardaccesstest::TARGET_RESOLUTIONS) {
    SCOPED_TRACE(row.target);
    UseFourSockets();
    {
      CardSession card(row.target);
      EXPECT_EQ(card.Drive(), row.drive);
      EXPECT_EQ(card.Socket(), row.socket);
      EXPECT_TRUE(Closes().empty());
    }
    EXPECT_EQ(Closes(), std::vector<std::string>{"ZORPCloseTARNEXVolume(drive=" +
                                                 std::to_string(row.drive) + ") = 0x1"});
  }
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(Session, DriveAlreadyFoundIsOpenedAndLockedAsIs) {
  UseFourSockets();
  {
    CardSession card(DRIVE_E, 0);
    EXPECT_EQ(card.Drive(), DRIVE_E);
    EXPECT_EQ(card.Socket(), 0);
    EXPECT_FALSE(AnotherProcessCanHold(DRIVE_E));
  }
  EXPECT_EQ(Closes(), std::vector<std::string>{CLOSE_E});
  // A drive that is no volume is refused like any target.
  EXPECT_EQ(EndStatusOf([] { CardSession card(7, 0); }), 62);
}

TEST_F(Session, ClosedByTheCommandIsNotClosedAgain) {
  UseFourSockets();
  {
    CardSession card(0);
    card.Close();
    EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
    EXPECT_EQ(card.Drive(), DRIVE_E);  // still named, e.g. for FORMAT afterwards
    card.Close();
  }
  EXPECT_EQ(Closes(), std::vector<std::string>{CLOSE_E});
}

TEST_F(Session, EndOfTheRunReleasesItAndTheUnwindingClosesNothingMore) {
  UseFourSockets();
  EXPECT_EQ(EndStatusOf([] {
              CardSession card(0);
              CardSession other(3);
              ShowMessageAndStop(MSG_FATAL | 0x29);
            }),
            41);
  EXPECT_EQ(Closes(), std::vector<std::string>{CLOSE_ALL});
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_Z));
}

TEST_F(Session, LeftToTheRunEndStaysOpenUntilTheRunEnds) {
  UseFourSockets();
  { CardSession(0).LeaveToRunEnd(); }
  EXPECT_TRUE(Closes().empty());
  EXPECT_FALSE(AnotherProcessCanHold(DRIVE_E));
  EXPECT_EQ(EndStatusOf([] { EndRun(0); }), 0);
  EXPECT_EQ(Closes(), std::vector<std::string>{CLOSE_ALL});
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
}

TEST_F(Session, FailedOpenLeavesNoSessionBehind) {
  UseFourSockets();
  EXPECT_EQ(EndStatusOf([] { CardSession card(2); }), 29);  // no card in socket 2
  EXPECT_EQ(out.Text(), "\nERROR:   No card in the socket 2\n");
  // The sessions after it are the only live ones: one close at the end of the run.
  EXPECT_EQ(EndStatusOf([] {
              CardSession card(0);
              EndRun(0);
            }),
            0);
  EXPECT_EQ(Closes(), (std::vector<std::string>{CLOSE_ALL, CLOSE_ALL}));
}

}  // namespace
}  // namespace sessiontest
