// The image file as the media, and the lock on it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagelock.h"
#include "imagemedia.h"

namespace {

// Gives each test a temporary image of 4096 bytes, all 0xFF. fd_ serves both the media under test
// and the direct checks with pread.
class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the X's in place, so the name has to be a writable array and is copied to
    // path_ only afterwards.
    char name[] = "/tmp/ffs2mount-image-XXXXXX";
    fd_ = mkstemp(name);
    ASSERT_NE(fd_, -1);
    path_ = name;
    std::vector<uint8_t> erased(4096, 0xFF);
    ASSERT_EQ(write(fd_, erased.data(), erased.size()), 4096);
  }
  void TearDown() override {
    close(fd_);
    unlink(path_.c_str());
  }

  int fd_ = -1;
  std::string path_;
};

TEST_F(ImageFileTest, WritesReachTheFileAndReadsComeBack) {
  ImageMedia media(fd_, 4096);
  const uint8_t data[] = {1, 2, 3, 4, 5};
  // 4091 + 5 is exactly 4096, the highest range that still fits.
  ASSERT_EQ(media.Write(4091, 5, data), 1);  // the last bytes of the image
  uint8_t back[5] = {};
  // pread goes around the media, so this shows the bytes are in the file itself.
  ASSERT_EQ(pread(fd_, back, 5, 4091), 5);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>(data, data + 5));
  uint8_t read[7] = {};
  ASSERT_EQ(media.Read(4089, 7, read), 1);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 7),
            (std::vector<uint8_t>{0xFF, 0xFF, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(media.StoppedAnswering());
}

TEST_F(ImageFileTest, TransfersOutsideTheImageFailAndTouchNothing) {
  ImageMedia media(fd_, 4096);
  uint8_t buffer[8] = {};
  // 4090 + 8 is 4098, two bytes past the end; the whole transfer is refused, not shortened.
  EXPECT_EQ(media.Read(4090, 8, buffer), 0);
  EXPECT_EQ(media.Write(4090, 8, buffer), 0);
  // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which a bounds check on the plain sum would
  // accept.
  EXPECT_EQ(media.Write(0xFFFFFFF0u, 0x20, buffer), 0);  // wraps past 4 GiB
  struct stat info;
  ASSERT_EQ(fstat(fd_, &info), 0);
  // A write that ran past the end would have made the file longer.
  EXPECT_EQ(info.st_size, 4096);
  uint8_t last[8] = {};
  ASSERT_EQ(pread(fd_, last, 8, 4088), 8);
  for (uint8_t byte : last) EXPECT_EQ(byte, 0xFF);
}

TEST_F(ImageFileTest, AFileShorterThanItsSizeStopsAnswering) {
  ImageMedia media(fd_, 8192);  // told more than the file holds
  uint8_t buffer[16] = {};
  // Offset 5000 is within the 8192 bytes the media was told of, but beyond the 4096 that exist.
  EXPECT_EQ(media.Read(5000, 16, buffer), 0);
  EXPECT_TRUE(media.StoppedAnswering());
}

TEST_F(ImageFileTest, TheCutEndsTheProcessRightAfterItsWrite) {
  auto writeTwice = [this]() {
    ImageMedia media(fd_, 4096);
    media.CutAfterWrites(2);
    const uint8_t one = 0x11;
    const uint8_t two = 0x22;
    media.Write(10, 1, &one);
    media.Write(20, 1, &two);
    std::_Exit(0);  // not reached
  };
  // EXPECT_EXIT runs the lambda in a child process. Its writes go to the same file, so the parent
  // can read them back below; reaching _Exit(0) would fail the signal check.
  EXPECT_EXIT(writeTwice(), ::testing::KilledBySignal(SIGKILL), "");
  uint8_t bytes[2] = {};
  ASSERT_EQ(pread(fd_, &bytes[0], 1, 10), 1);
  ASSERT_EQ(pread(fd_, &bytes[1], 1, 20), 1);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0x22) << "the cut came before its write";
}

// An flock belongs to the open file description, so a second open() in this one process conflicts
// just as another process would.
TEST_F(ImageFileTest, TheLockIsRefusedWhileAnotherHoldsIt) {
  // As the card bay takes it: its own descriptor, an exclusive flock.
  int bay = open(path_.c_str(), O_RDONLY);
  ASSERT_NE(bay, -1);
  ASSERT_EQ(flock(bay, LOCK_EX | LOCK_NB), 0);
  {
    ImageLock lock;
    EXPECT_EQ(lock.Take(path_), ImageLock::Result::Held);
  }
  close(bay);
  {
    // This scope ends the ImageLock's life before the image is locked once more below.
    ImageLock lock;
    ASSERT_EQ(lock.Take(path_), ImageLock::Result::Taken);
    int other = open(path_.c_str(), O_RDONLY);
    ASSERT_NE(other, -1);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the bay could take a held image";
    close(other);
  }
  int after = open(path_.c_str(), O_RDONLY);
  EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0) << "the lock outlived its holder";
  close(after);
  ImageLock missing;
  EXPECT_EQ(missing.Take(path_ + ".missing"), ImageLock::Result::Failed);
}

}  // namespace
