// Sockets, drives and volumes: from a card target to an open, locked volume, and resets.
#include "cardaccess/volumes.h"

#include <sstream>

#include "cardlibs/zorp.h"
#include "foursocketbay.h"
#include "host/clock.h"

namespace {

using cardaccesstest::DRIVE_E;
// Return, 70 blanks, return: this wipes the current console line and leaves the cursor at its
// start, so the next text overwrites the same line.
const std::string CLEAR = "\r" + std::string(70, ' ') + "\r";

// Runs against a bay of four sockets. The tests below show its layout: socket 0 is drive E, socket
// 1 holds a card without a drive letter, socket 2 is empty and socket 3 is drive Z.
class Volumes : public cardaccesstest::FourSocketBayTest {
 protected:
  // Splits the bay's call trace into lines in the order the calls were made, so that a test can
  // compare positions.
  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile("calls.log"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// The index counts letters from zero (E is 4, Z is 25), while drive numbers elsewhere count from
// one (Z is 26). 0xFF means that the socket has no drive letter.
TEST_F(Volumes, FindSocketDrive) {
  UseFourSockets();
  const struct {
    uint16_t socket;
    uint8_t index;
    bool allocated;
  } table[] = {{0, 4, true}, {1, 0xFF, false}, {2, 0xFF, false}, {3, 25, true}};
  for (const auto& row : table) {
    // Preset to a nonzero value, so the rows that expect "not allocated" pass only if the call
    // really writes zero.
    uint8_t allocated = 0xEE;
    EXPECT_EQ(FindSocketDrive(row.socket, &allocated), row.index) << "socket " << row.socket;
    EXPECT_EQ(allocated != 0, row.allocated) << "socket " << row.socket;
  }
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(Volumes, FindSocketDriveFailures) {
  // The extra text goes into the bay's services settings. Both fail_request rows make subfunction
  // A1 fail, yet the code decides the outcome: 1E ends the run as "in use" with status 32, and 05
  // ends it with status 28 and the code printed as 0005h.
  const struct {
    const char* servicesExtra;
    uint16_t socket;
    int status;
    const char* shown;
  } table[] = {
      {"", 4, 19, "Socket number 4 is invalid\n"},
      {"fail_request = A1=1E\n", 0, 32, "Card in the socket 0 in used by another procces.\n"},
      {"fail_request = A1=05\n", 3, 28,
       "CS return error code: 0005h\nCan't retrive the drive allocation.\n\n"},
  };
  for (const auto& row : table) {
    UseFourSockets(row.servicesExtra);
    // The rows share one console, so the text of the row before must go before the exact
    // comparison.
    out.Clear();
    uint8_t allocated = 0;
    EXPECT_EQ(EndStatusOf([&] { FindSocketDrive(row.socket, &allocated); }), row.status);
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown);
  }
}

TEST_F(Volumes, OpenTargetVolumeResolvesSocketsAndLetters) {
  UseFourSockets();
  for (const auto& row : cardaccesstest::TARGET_RESOLUTIONS) {
    const OpenedVolume opened = OpenTargetVolume(row.target);
    EXPECT_EQ(opened.drive, row.drive) << std::hex << row.target;
    EXPECT_EQ(opened.socket, row.socket) << std::hex << row.target;
    // Gives the volume back before the next row, so that no row meets a lock left by an earlier
    // one.
    ZORPCloseTARNEXVolume(row.drive);
  }
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(Volumes, OpenTargetVolumeFailures) {
  // A plain number is a socket. TARGET_DRIVE marks a letter counted from zero, so TARGET_DRIVE | 4
  // is E: and reaches the same card as socket 0; with volume_busy both give status 33 and name
  // drive 'E'. An open that fails for another reason gives 62.
  const struct {
    const char* socket0Extra;
    CardTarget target;
    int status;
    const char* shown;
  } table[] = {
      {"", 1, 31, "This function is not supported for the card in the socket 1\n"},
      {"", 2, 29, "No card in the socket 2\n"},
      {"", 7, 19, "Socket number 7 is invalid\n"},
      {"", TARGET_DRIVE | 6, 62,  // G: is no volume
       "TARNEX could not lock the specified volume. Please make sure that all\n"
       "         other programs accessing this device are terminated and all explorer\n"
       "         windows are closed.\n"},
      {"volume_busy = yes\n", 0, 33, "Card in the drive 'E' is used by another procces.\n"},
      {"volume_busy = yes\n", TARGET_DRIVE | 4, 33,
       "Card in the drive 'E' is used by another procces.\n"},
      {"open_fails = yes\n", 0, 62,
       "TARNEX could not lock the specified volume. Please make sure that all\n"
       "         other programs accessing this device are terminated and all explorer\n"
       "         windows are closed.\n"},
  };
  for (const auto& row : table) {
    UseFourSockets("", row.socket0Extra);
    out.Clear();
    const CardTarget target = row.target;
    EXPECT_EQ(EndStatusOf([&] { OpenTargetVolume(target); }), row.status) << std::hex << row.target;
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown) << std::hex << row.target;
  }
}

// The opened volume stays locked after the function returns; it is the caller that must close it.
TEST_F(Volumes, OpenTargetVolumeKeepsTheVolumeUntilItIsClosed) {
  UseFourSockets();
  ASSERT_EQ(OpenTargetVolume(0).drive, DRIVE_E);
  EXPECT_FALSE(AnotherProcessCanHold(DRIVE_E));
  ZORPCloseTARNEXVolume(DRIVE_E);
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
}

// The test never closes the volume itself, so the lock can only go away through the end of the
// run. The status is the message number: 0x1A is 26.
TEST_F(Volumes, EndOfRunReleasesTheVolume) {
  UseFourSockets();
  ASSERT_EQ(OpenTargetVolume(TARGET_DRIVE | 4).drive, DRIVE_E);
  EXPECT_EQ(EndStatusOf([] { EndRun(MSG_FATAL | 0x1A); }), 26);
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
}

TEST_F(Volumes, LetterTargetAsksNoSocketQuestionsBeforeTheVolumeIsHeld) {
  // Drive allocation would fail: a letter target must not need it.
  UseFourSockets("fail_request = A1=1E\n");
  const OpenedVolume opened = OpenTargetVolume(TARGET_DRIVE | 4);
  ASSERT_EQ(opened.drive, DRIVE_E);
  EXPECT_EQ(opened.socket, 0);
  const std::vector<std::string> lines = TraceLines();
  // -1 stands for "not found in the trace". A later match overwrites an earlier one, so each index
  // ends at the last such call.
  int open = -1, lock = -1, socketLookup = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.find("GetStatus"), std::string::npos) << line;
    EXPECT_EQ(line.find("subfunction=0xA1"), std::string::npos) << line;
    // rfind with position 0 matches only at the start of the line, so a name inside another call's
    // arguments does not count.
    if (line.rfind("ZORPOpenTARNEXVolume(", 0) == 0) open = i;
    if (line.rfind("ZORPLockTARNEXVolume(", 0) == 0) lock = i;
    if (line.rfind("ZORPDrive2Skt(", 0) == 0) socketLookup = i;
  }
  // Once open is known to be found, the two strict comparisons also prove that the lock and the
  // lookup were found.
  EXPECT_GE(open, 0);
  EXPECT_GT(lock, open);
  EXPECT_GT(socketLookup, lock);
}

// Drives count from one here: 26 is Z: in socket 3. Drive 7 (G:) belongs to no socket, which ends
// the run instead of returning an error value.
TEST_F(Volumes, DriveToSocket) {
  UseFourSockets();
  EXPECT_EQ(DriveToSocket(DRIVE_E), 0);
  EXPECT_EQ(DriveToSocket(26), 3);
  EXPECT_EQ(EndStatusOf([] { DriveToSocket(7); }), 26);
  EXPECT_EQ(out.Text(), "\nERROR:   Can't proceed IOCTL request\n");
}

// Both cards have the same size but different erase blocks, so a result taken from the wrong drive
// shows in eraseBlock.
TEST_F(Volumes, QueryFlashMediaParameters) {
  UseFourSockets();
  uint32_t size = 0, eraseBlock = 0;
  QueryFlashMediaParameters(DRIVE_E, &size, &eraseBlock);
  EXPECT_EQ(size, 128u * 1024);
  EXPECT_EQ(eraseBlock, 64u * 1024);
  QueryFlashMediaParameters(26, &size, &eraseBlock);
  EXPECT_EQ(size, 128u * 1024);
  EXPECT_EQ(eraseBlock, 512u);
  EXPECT_EQ(EndStatusOf([&] { QueryFlashMediaParameters(7, &size, &eraseBlock); }), 26);
  EXPECT_EQ(out.Text(), "\nERROR:   Can't proceed IOCTL request\n");
}

// Each text is preceded by a wipe, so the countdown and the reset notice replace one another. The
// waited time is a running total, hence the difference: 2 seconds are 2 * 18 * 55 = 1980 ms, not
// 2000.
TEST_F(Volumes, ResetCountsDownOnOneLine) {
  UseFourSockets();
  const uint64_t before = host::WaitedMilliseconds();
  EXPECT_NE(ResetSocket(DRIVE_E, 0, 2, Context()), 0);
  EXPECT_EQ(out.Raw(), CLEAR + "Wait 2 seconds..." + CLEAR + "Wait 1 seconds..." + CLEAR +
                           "Reset the card in the socket 0. Please wait..." + CLEAR);
  // 18 ticks of 55 ms per second.
  EXPECT_EQ(host::WaitedMilliseconds() - before, 2u * 18 * 55);
}

// Zero seconds skips the countdown altogether: no "Wait" text and no time added to the total.
TEST_F(Volumes, ResetWithoutWait) {
  UseFourSockets();
  const uint64_t before = host::WaitedMilliseconds();
  EXPECT_NE(ResetSocket(26, 3, 0, Context()), 0);
  EXPECT_EQ(host::WaitedMilliseconds(), before);
  EXPECT_EQ(out.Raw(), CLEAR + "Reset the card in the socket 3. Please wait..." + CLEAR);
}

// A refused reset returns 0 without an error message and without ending the run; RETURNED is what
// EndStatusOf gives when the call comes back.
TEST_F(Volumes, RefusedResetIsLeftToTheCaller) {
  UseFourSockets("", "reset_fails = yes\n");
  EXPECT_EQ(EndStatusOf([&] { EXPECT_EQ(ResetSocket(DRIVE_E, 0, 0, Context()), 0); }), RETURNED);
  EXPECT_EQ(out.Raw(), CLEAR + "Reset the card in the socket 0. Please wait..." + CLEAR);
}

TEST_F(Volumes, SilentResetPrintsNothing) {
  UseFourSockets();
  SilentRun(true);
  EXPECT_NE(ResetSocket(DRIVE_E, 0, 1, Context()), 0);
  EXPECT_EQ(out.Raw(), "");
}

// The command takes a socket, not a drive, and must leave the volume free for other processes when
// it is done.
TEST_F(Volumes, ForceMediaChangeReportsAndReleasesTheVolume) {
  UseFourSockets();
  ForceMediaChangeCommand(0, Context());
  EXPECT_EQ(out.Text(), CLEAR + "Reset the card in the socket 0. Please wait..." + CLEAR +
                            "\nCard in the socket 0 was reset.\n");
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
}

// Socket 2 is refused with 31 here, whereas OpenTargetVolume answers 29 for the same empty socket.
TEST_F(Volumes, ForceMediaChangeNeedsADriveLetter) {
  const struct {
    uint16_t socket;
    int status;
    const char* shown;
  } table[] = {
      {1, 31, "This function is not supported for the card in the socket 1\n"},
      // An empty socket has no drive letter either: the same answer, not "no card".
      {2, 31, "This function is not supported for the card in the socket 2\n"},
      {4, 19, "Socket number 4 is invalid\n"},
  };
  for (const auto& row : table) {
    UseFourSockets();
    out.Clear();
    EXPECT_EQ(EndStatusOf([&] { ForceMediaChangeCommand(row.socket, Context()); }), row.status);
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown);
  }
}

// The counterpart of RefusedResetIsLeftToTheCaller: the command is the caller that turns the 0
// into an error and ends the run with 26, and the volume is free afterwards.
TEST_F(Volumes, RefusedForceMediaChangeEndsTheRun) {
  UseFourSockets("", "reset_fails = yes\n");
  EXPECT_EQ(EndStatusOf([&] { ForceMediaChangeCommand(0, Context()); }), 26);
  EXPECT_EQ(out.Text(), CLEAR + "Reset the card in the socket 0. Please wait..." + CLEAR +
                            "\nERROR:   Can't proceed IOCTL request\n");
  EXPECT_TRUE(AnotherProcessCanHold(DRIVE_E));
}

}  // namespace
