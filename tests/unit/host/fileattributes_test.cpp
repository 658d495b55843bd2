// File attributes between card and host on real files: what is set is read back, and on
// POSIX read-only is the write permission and hidden a leading dot.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/fileattributes.h"
#include "host/hostpath.h"
#include "scratchdirectory.h"

namespace fs = std::filesystem;

namespace {

// Sets and reads attribute bytes on files in scratch directories, and checks them against the
// permissions std::filesystem reports. Setting counts as done on a nonzero result, while reading
// must return exactly 1 and delivers the byte through a pointer. Tests tied to permission bits or
// dot names skip themselves where the path separator is not a slash; the others run on every host.
constexpr uint8_t READ_ONLY = 0x01;
constexpr uint8_t HIDDEN = 0x02;
constexpr uint8_t SYSTEM = 0x04;
constexpr uint8_t ARCHIVE = 0x20;

constexpr fs::perms ANY_WRITE =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Decided at run time, so the POSIX tests are compiled on every host and show up as skipped
// elsewhere.
bool IsPosixHost() {
  return host::PathSeparator() == '/';
}

fs::perms PermissionsOf(const std::string& path) {
  return fs::status(path).permissions();
}

struct RoundTrip {
  std::string name;
  uint8_t set;
  uint8_t read;
};

TEST(FileAttributes, WhatIsSetIsReadBack) {
  // HIDDEN is set for the dotted names only, so the expected byte is the same whether a host
  // stores that bit or reads it off the name. The last value is 0xD9, of which only 0x01 comes
  // back.
  const RoundTrip cases[] = {
      {"plain.txt", 0x00, 0x00},
      {"plain.txt", READ_ONLY, READ_ONLY},
      {".dotted", HIDDEN, HIDDEN},
      {".dotted", READ_ONLY | HIDDEN, READ_ONLY | HIDDEN},
      {"bits.dat", 0xFF & ~(SYSTEM | ARCHIVE | HIDDEN), READ_ONLY},  // not carried: 0x08, 0x10, ...
  };
  // Names repeat in the table, so each case gets a new directory and no file left read-only by an
  // earlier one.
  for (const RoundTrip& c : cases) {
    hosttest::ScratchDirectory dir;
    const std::string path = dir.File(c.name);
    ASSERT_NE(host::SetHostFileAttributes(path.c_str(), c.set), 0) << c.name;
    // No case expects 0xEE, so a read that returns 1 without storing a byte is caught.
    uint8_t read = 0xEE;
    ASSERT_EQ(host::GetHostFileAttributes(path.c_str(), &read), 1) << c.name;
    EXPECT_EQ(read, c.read) << c.name << " set " << int(c.set);
  }
}

TEST(FileAttributes, ReadOnlyTakesEveryWritePermissionAndGivesTheOwnersBack) {
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("data.bin");
  // The write bits are added first because a umask may have withheld them; otherwise the check for
  // none left could pass with nothing taken away.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::add);

  ASSERT_NE(host::SetHostFileAttributes(path.c_str(), READ_ONLY), 0);
  EXPECT_EQ(PermissionsOf(path) & ANY_WRITE, fs::perms::none);

  ASSERT_NE(host::SetHostFileAttributes(path.c_str(), 0), 0);
  // Only the owner's bit is required back; group and others may stay without theirs.
  EXPECT_NE(PermissionsOf(path) & fs::perms::owner_write, fs::perms::none);
  uint8_t read = 0xEE;
  ASSERT_EQ(host::GetHostFileAttributes(path.c_str(), &read), 1);
  EXPECT_EQ(read, 0);
}

TEST(FileAttributes, ReadOnlyIsTheOwnersWritePermissionOnPosix) {
  if (!IsPosixHost()) GTEST_SKIP() << "the host keeps a read-only bit of its own";
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("data.bin");
  struct PermissionCase {
    fs::perms permissions;
    uint8_t read;
  };
  // The owner's bit alone decides: mode 0422 is read-only although group and others may write, and
  // 0200 is not.
  const PermissionCase cases[] = {
      {fs::perms::owner_read | fs::perms::owner_write, 0},
      {fs::perms::owner_read | fs::perms::group_write | fs::perms::others_write, READ_ONLY},
      {fs::perms::owner_write, 0},
      {fs::perms::none, READ_ONLY},
  };
  for (const PermissionCase& c : cases) {
    fs::permissions(path, c.permissions, fs::perm_options::replace);
    uint8_t read = 0xEE;
    ASSERT_EQ(host::GetHostFileAttributes(path.c_str(), &read), 1);
    // The mode is printed in decimal, so 0600 shows as 384.
    EXPECT_EQ(read, c.read) << static_cast<unsigned>(c.permissions);
  }
}

TEST(FileAttributes, OtherPermissionsStayAsTheyWereOnPosix) {
  if (!IsPosixHost()) GTEST_SKIP() << "the host has no permission bits";
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("tool");
  // Mode 0750 must become 0550 and then 0750 again. Group and others start without write
  // permission, so the way back can be exact.
  const fs::perms start = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(path, start, fs::perm_options::replace);

  ASSERT_NE(host::SetHostFileAttributes(path.c_str(), READ_ONLY), 0);
  EXPECT_EQ(PermissionsOf(path), start & ~fs::perms::owner_write);
  ASSERT_NE(host::SetHostFileAttributes(path.c_str(), 0), 0);
  EXPECT_EQ(PermissionsOf(path), start);
}

TEST(FileAttributes, HiddenIsALeadingDotAndSystemAndArchiveAreDroppedOnPosix) {
  if (!IsPosixHost()) GTEST_SKIP() << "the host keeps these bits itself";
  hosttest::ScratchDirectory dir;
  struct NameCase {
    std::string name;
    uint8_t read;
  };
  const NameCase cases[] = {
      {".hidden", HIDDEN},
      {"..twodots", HIDDEN},
      {"visible.txt", 0},
      {"trailing.", 0},
  };
  for (const NameCase& c : cases) {
    const std::string path = dir.File(c.name);
    // The call must succeed although neither bit is kept, and leaving HIDDEN out does not make
    // ".hidden" visible.
    ASSERT_NE(host::SetHostFileAttributes(path.c_str(), SYSTEM | ARCHIVE), 0) << c.name;
    uint8_t read = 0xEE;
    ASSERT_EQ(host::GetHostFileAttributes(path.c_str(), &read), 1) << c.name;
    EXPECT_EQ(read, c.read) << c.name;
  }
  // A directory given with a trailing separator is named by its last component.
  fs::create_directory(dir.path() / ".config");
  uint8_t read = 0xEE;
  const std::string config = (dir.path() / ".config").string() + "/";
  ASSERT_EQ(host::GetHostFileAttributes(config.c_str(), &read), 1);
  EXPECT_EQ(read, HIDDEN);
}

TEST(FileAttributes, AMissingFileFails) {
  hosttest::ScratchDirectory dir;
  const std::string missing = (dir.path() / "missing.txt").string();
  uint8_t read = 0xEE;
  EXPECT_EQ(host::GetHostFileAttributes(missing.c_str(), &read), 0);
  // A failed read still stores 0 over the 0xEE.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(host::SetHostFileAttributes(missing.c_str(), READ_ONLY), 0);
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
