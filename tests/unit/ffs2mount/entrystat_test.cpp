/*
 * Checks how a card entry turns into a struct stat and how a chmod mode turns back into entry
 * attributes. Options and Entry build the inputs for FillStat, which takes owner and umask from
 * the mount options, and type, size and times from the entry. AttributesForMode is tested by
 * itself and goes the other way, from permission bits to the read-only attribute.
 */
#include "entrystat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

MountOptions Options(uid_t uid, gid_t gid, mode_t umask) {
  MountOptions options;
  options.uid = uid;
  options.gid = gid;
  options.umask = umask;
  return options;
}

ffs2::EntryInfo Entry(bool directory, uint8_t attributes, uint64_t size = 0) {
  ffs2::EntryInfo entry;
  entry.name = directory ? "DIR" : "FILE.TXT";
  entry.directory = directory;
  entry.attributes = attributes;
  entry.size = size;
  // Packed DOS fields for 2010-06-15 12:34:56; the seconds are stored halved, hence 28.
  entry.date = static_cast<uint16_t>((2010 - 1980) << 9 | 6 << 5 | 15);
  entry.time = static_cast<uint16_t>(12 << 11 | 34 << 5 | 28);
  return entry;
}

TEST(EntryStatTest, ModesFromTheOptionsAndTheReadOnlyAttribute) {
  struct Case {
    bool directory;
    uint8_t attributes;
    mode_t umask;
    mode_t mode;
  };
  // Files start from 0666 and directories from 0777, less the umask: 0666 without 027 is 0640.
  // Attribute 0x01 also takes away the write bits for owner, group and others, so a directory with
  // 0x11 and umask 0 gets 0555. Attribute 0x20 does not affect the mode.
  const Case cases[] = {
      {false, 0x00, 022, S_IFREG | 0644}, {false, 0x20, 022, S_IFREG | 0644},
      {false, 0x01, 022, S_IFREG | 0444}, {false, 0x21, 0, S_IFREG | 0444},
      {false, 0x00, 027, S_IFREG | 0640}, {false, 0x00, 0, S_IFREG | 0666},
      {true, 0x10, 022, S_IFDIR | 0755},  {true, 0x10, 077, S_IFDIR | 0700},
      {true, 0x11, 0, S_IFDIR | 0555},
  };
  for (const Case& c : cases) {
    struct stat st;
    FillStat(Entry(c.directory, c.attributes), Options(1000, 100, c.umask), &st);
    EXPECT_EQ(st.st_mode, c.mode) << std::oct << "attributes " << int(c.attributes) << " umask "
                                  << c.umask;
    EXPECT_EQ(st.st_uid, 1000u);
    EXPECT_EQ(st.st_gid, 100u);
  }
}

TEST(EntryStatTest, SizeBlocksAndTimes) {
  // The entry's fields are read as local time, so the expected seconds below hold only with the
  // zone fixed.
  setenv("TZ", "UTC", 1);
  tzset();
  struct stat st;
  // 1025 bytes is one more than two 512-byte units, so the block count must go up to 3.
  FillStat(Entry(false, 0, 1025), Options(0, 0, 022), &st);
  EXPECT_EQ(st.st_size, 1025);
  EXPECT_EQ(st.st_blocks, 3);                // 512-byte units, rounded up
  EXPECT_EQ(st.st_mtim.tv_sec, 1276605296);  // 2010-06-15 12:34:56
  EXPECT_EQ(st.st_atim.tv_sec, st.st_mtim.tv_sec);
  EXPECT_EQ(st.st_ctim.tv_sec, st.st_mtim.tv_sec);

  ffs2::EntryInfo erased = Entry(true, 0x10);
  erased.date = 0xFFFF;  // the root's fields, never written
  erased.time = 0xFFFF;
  FillStat(erased, Options(0, 0, 022), &st);
  // 0xFFFF holds month 15, which is no date, so the time falls back to 0 instead of the call
  // failing.
  EXPECT_EQ(st.st_mtim.tv_sec, 0);
}

TEST(EntryStatTest, ChmodSetsOrClearsOnlyTheReadOnlyAttribute) {
  struct Case {
    uint8_t attributes;
    mode_t mode;
    uint8_t result;
  };
  // Attribute 0x01 is set when the mode has no write bit at all; a single one, even only for
  // others as in 0002, is enough to leave it clear. The remaining bits pass through: 0x06 with
  // mode 0000 becomes 0x07, and 0x21 with 0644 becomes 0x20.
  const Case cases[] = {
      {0x20, 0444, 0x21}, {0x21, 0644, 0x20}, {0x27, 0555, 0x27},
      {0x01, 0200, 0x00}, {0x00, 0002, 0x00}, {0x06, 0000, 0x07},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributesForMode(c.attributes, c.mode), c.result)
        << std::oct << c.mode << " on " << std::hex << int(c.attributes);
  }
}

}  // namespace
