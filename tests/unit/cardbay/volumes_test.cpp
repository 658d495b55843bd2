// TARNEX volumes: open, the exclusive lock across processes, close, unmount and the media
// change that mounts again, drive to socket, and the media queries.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "bayfixture.h"

namespace baytest {
namespace {

// Drive numbers count from A = 1, so the tests reach E, F and G as 5, 6 and 7. G has a letter but
// no card, and 8 (H) belongs to no socket; these are the two ways a drive can be missing.
const char* const kTwoDrives =
    "[services]\nsockets = 3\n"
    "[socket 0]\nsize = 64K\nerase_block = 16K\ndrive = E\n"
    "[socket 1]\ncard = sram\nsize = 4K\ndrive = F\n"
    "[socket 2]\ncard = empty\ndrive = G\n";

// Adds a way to run code in a second process, because a lock held by one process can be seen to
// shut out others only from outside it.
class VolumeTest : public BayTest {
 protected:
  // Runs body in a child process that loads the bay afresh, as another program would;
  // gives the child's exit status.
  int InOtherProcess(const std::function<int()>& body) {
    // fork copies unwritten stdio buffers into the child, where a later flush would print the same
    // text a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The child starts as a copy of the parent, with its loaded bay. Loading afresh makes it act
      // as a separate program instead of carrying on with the parent's state.
      cardbay::ReloadBay();
      // _exit ends the child without running the exit handlers and static destructors it
      // inherited, and keeps it from returning into the test. Only the low 8 bits of the result
      // reach the parent, so body should give values from 0 to 255.
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which cannot be mistaken for the 0 or 1 of a lock
    // attempt.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Gives 1 only if the child both opened and locked the volume. The child does not close it, so
  // the lock has to go when the process ends.
  int OtherProcessLocks(uint32_t drive) {
    return InOtherProcess([drive] {
      return static_cast<int>(ZORPOpenTARNEXVolume(drive) && ZORPLockTARNEXVolume(drive));
    });
  }
};

TEST_F(VolumeTest, OpenThenLockThenClose) {
  UseBay(kTwoDrives);
  EXPECT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 0u) << "a volume is opened before it is locked";
  EXPECT_EQ(ZORPOpenTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 1u) << "held already";
  EXPECT_EQ(ZORPCloseTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 0u) << "closed";
  EXPECT_EQ(ZORPOpenTARNEXVolume(7), 0u) << "G: sits on an empty socket";
  EXPECT_EQ(ZORPOpenTARNEXVolume(8), 0u) << "no socket has H:";
  // 0x100 + 5 is 0x105, whose low 8 bits are 5 again, so this opens E:.
  EXPECT_EQ(ZORPOpenTARNEXVolume(0x100 + DRIVE_E), 1u) << "the drive is the low 8 bits";
}

TEST_F(VolumeTest, SecondProcessCannotLockAHeldCard) {
  UseBay(kTwoDrives);
  ASSERT_TRUE(Hold(DRIVE_E));
  EXPECT_EQ(OtherProcessLocks(DRIVE_E), 0);
  EXPECT_EQ(OtherProcessLocks(6), 1) << "another card is free";
  EXPECT_EQ(OtherProcessLocks(DRIVE_E), 0) << "a process that ended took nothing with it";
  ZORPCloseTARNEXVolume(DRIVE_E);
  // The same attempt succeeds once the volume is closed, so the zeros above were due to the lock
  // and not to the card.
  EXPECT_EQ(OtherProcessLocks(DRIVE_E), 1);
}

TEST_F(VolumeTest, LockEndsWithTheProcessThatHeldIt) {
  UseBay(kTwoDrives);
  // The other process locks and ends without closing.
  ASSERT_EQ(OtherProcessLocks(DRIVE_E), 1);
  // OtherProcessLocks waits for its child, so that process is already gone when this lock is
  // tried.
  EXPECT_TRUE(Hold(DRIVE_E));
}

TEST_F(VolumeTest, ClosingAllReleasesEveryLock) {
  UseBay(kTwoDrives);
  ASSERT_TRUE(Hold(DRIVE_E));
  ASSERT_TRUE(Hold(6));
  EXPECT_EQ(ZORPCloseTARNEXVolumes(), 1u);
  EXPECT_EQ(OtherProcessLocks(DRIVE_E), 1);
  EXPECT_EQ(OtherProcessLocks(6), 1);
  // Asking for 0 bytes at offset 0 rules out a range error; the read fails because the volume is
  // no longer held.
  EXPECT_EQ(ZORPReadCommonMemory(DRIVE_E, 0, 0, nullptr), 0u) << "no longer held here";
}

TEST_F(VolumeTest, ClosingAllFirstDoesNotLoadTheBay) {
  // The unknown key is a deliberate trap: loading this bay would print a fault to stderr. Silence
  // and the missing image file therefore show that closing did not load it.
  UseBay("[services]\nbogus = 1\n[socket 0]\nsize = 4K\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZORPCloseTARNEXVolumes(), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no fault reported";
  EXPECT_FALSE(FileExists("socket0.img"));
}

TEST_F(VolumeTest, VolumeKnobs) {
  // The two knobs act at different steps: a busy volume still opens but cannot be locked, while
  // open_fails already stops the open.
  UseBay(
      "[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\nvolume_busy = yes\n"
      "[socket 1]\nimage = f.img\nsize = 4K\nerase_block = 1K\ndrive = F\nopen_fails = yes\n");
  EXPECT_EQ(ZORPOpenTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 0u);
  EXPECT_EQ(ZORPOpenTARNEXVolume(6), 0u);
}

TEST_F(VolumeTest, UnmountLastsUntilTheMediaChanges) {
  UseBay(kTwoDrives);
  // This handle is taken before the reload and still accepted after it.
  uint32_t tarnex = Handle("TARNEX");
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPUnMountTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 0u);
  EXPECT_EQ(ZORPIsTARNEXVolume(6), 1u);
  EXPECT_NE(ReadFile("bay.ini.state").find("unmounted = E\n"), std::string::npos);

  Reload();
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 0u) << "a later run sees it";
  EXPECT_EQ(ZORPForceMediaChange(DRIVE_E, 0, tarnex), 1u);
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 1u);
  // The second reload checks that the remount also reached the state file. Without that, a later
  // run would find E: unmounted again.
  Reload();
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 1u);
  EXPECT_EQ(ZORPIsTARNEXVolume(7), 0u) << "no volume without a card";
  EXPECT_EQ(ZORPUnMountTARNEXVolume(7), 0u);
}

TEST_F(VolumeTest, UnmountFailsWhenTheBaySaysSo) {
  // A refused unmount must leave no trace: the volume stays mounted and no state file appears.
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\nunmount_fails = yes\n");
  EXPECT_EQ(ZORPUnMountTARNEXVolume(DRIVE_E), 0u);
  EXPECT_EQ(ZORPIsTARNEXVolume(DRIVE_E), 1u);
  EXPECT_FALSE(FileExists("bay.ini.state"));
}

// One call of ZORPForceMediaChange. The client is the name whose handle is passed, and expected is
// the result, 1 for a reset.
struct MediaChangeCase {
  const char* name;
  uint32_t drive;
  uint32_t socket;
  const char* client;
  uint32_t expected;
};

// Names the case in test listings.
void PrintTo(const MediaChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class MediaChange : public VolumeTest, public ::testing::WithParamInterface<MediaChangeCase> {};

TEST_P(MediaChange, ResetOnlyTheDrivesOwnSocketWithTarnexHandle) {
  UseBay(kTwoDrives);
  const MediaChangeCase& c = GetParam();
  EXPECT_EQ(ZORPForceMediaChange(c.drive, c.socket, Handle(c.client)), c.expected);
}

// Each failing row breaks one condition. OtherSocket, for example, names a socket with a card and
// the right client, but E: is on socket 0. The names also become part of the test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, MediaChange,
                         ::testing::Values(MediaChangeCase{"Flash", DRIVE_E, 0, "TARNEX", 1},
                                           MediaChangeCase{"Sram", 6, 1, "TARNEX", 1},
                                           MediaChangeCase{"OtherSocket", DRIVE_E, 1, "TARNEX", 0},
                                           MediaChangeCase{"OtherClient", DRIVE_E, 0, "BRENNIK", 0},
                                           MediaChangeCase{"EmptySocket", 7, 2, "TARNEX", 0},
                                           MediaChangeCase{"UnknownDrive", 8, 0, "TARNEX", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VolumeTest, ResetFailsWhenTheBaySaysSo) {
  // The drive, socket and client are those of the Flash row, which succeeds, so the failure comes
  // from reset_fails.
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\nreset_fails = yes\n");
  EXPECT_EQ(ZORPForceMediaChange(DRIVE_E, 0, Handle("TARNEX")), 0u);
}

TEST_F(VolumeTest, DriveToSocket) {
  UseBay(kTwoDrives);
  EXPECT_EQ(ZORPDrive2Skt(DRIVE_E), 0u);
  EXPECT_EQ(ZORPDrive2Skt(6), 1u);
  EXPECT_EQ(ZORPDrive2Skt(7), 2u) << "the letter belongs to the socket, card or not";
  EXPECT_EQ(ZORPDrive2Skt(8), 0xFFFFu);
  // 0 and 27 lie just outside the range 1 to 26 that stands for A to Z.
  EXPECT_EQ(ZORPDrive2Skt(0), 0xFFFFu);
  EXPECT_EQ(ZORPDrive2Skt(27), 0xFFFFu);
  EXPECT_EQ(ZORPIsDriveRemoved(7), 1u) << "no card behind G:";
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 0u);
  EXPECT_EQ(ZORPSetFlagMediaInfoChanged(DRIVE_E), 1u);
  EXPECT_EQ(ZORPSetFlagMediaInfoChanged(8), 0u);
}

// The card field is the value written after `card =` in the bay file; the others are what the
// queries must answer for that kind.
struct MediaCase {
  const char* card;
  uint32_t mediaType;
  uint32_t eraseBlock;
  uint8_t flag;
};

// Names the case in test listings.
void PrintTo(const MediaCase& c, std::ostream* os) {
  *os << c.card;
}

class MediaQueries : public VolumeTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(MediaQueries, TypeAndParametersByKind) {
  const MediaCase& c = GetParam();
  // Each kind gets the same erase_block of 2K, but only flash reports it as 2048. The others
  // answer 512 whatever the setting says.
  UseBay(std::string("[socket 0]\nsize = 8K\nerase_block = 2K\ndrive = E\ncard = ") + c.card +
         "\n");
  EXPECT_EQ(ZORPGetCardMediaType(DRIVE_E), c.mediaType);
  uint32_t size = 0, block = 0;
  uint8_t flag = 0xEE;
  ASSERT_EQ(ZORPGetFlashMediaParameters(DRIVE_E, &size, &block, &flag), 1u);
  EXPECT_EQ(size, 8192u);
  EXPECT_EQ(block, c.eraseBlock);
  EXPECT_EQ(flag, c.flag);
  // A null output pointer makes the call fail, even though the drive is fine and the other two
  // pointers are valid.
  EXPECT_EQ(ZORPGetFlashMediaParameters(DRIVE_E, &size, nullptr, &flag), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaQueries,
                         ::testing::Values(MediaCase{"flash", 5, 2048, 0},
                                           MediaCase{"sram", 6, 512, 1},
                                           MediaCase{"ata", 0xFE, 512, 1},
                                           MediaCase{"other", 0x01, 512, 1}));

TEST_F(VolumeTest, NoMediaWithoutACard) {
  UseBay(kTwoDrives);
  uint32_t size, block;
  uint8_t flag = 0;
  EXPECT_EQ(ZORPGetCardMediaType(7), 0xFFFFu);
  EXPECT_EQ(ZORPGetFlashMediaParameters(7, &size, &block, &flag), 0u);
  // Drive 9 has no socket at all, while 7 has an empty one; callers get the same 0xFFFF for both.
  EXPECT_EQ(ZORPGetCardMediaType(9), 0xFFFFu);
}

}  // namespace
}  // namespace baytest
