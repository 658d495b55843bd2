// File times in MS-DOS packed form on real files: a moment set is read back and lies in
// local time; a date or time that names no moment is refused and changes nothing.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/fileattributes.h"
#include "host/filetime.h"
#include "scratchdirectory.h"

namespace fs = std::filesystem;

namespace {

struct Moment {
  int year, month, day, hour, minute, second;
};

uint16_t DosDate(const Moment& m) {
  return static_cast<uint16_t>((m.year - 1980) << 9 | m.month << 5 | m.day);
}

uint16_t DosTime(const Moment& m) {
  return static_cast<uint16_t>(m.hour << 11 | m.minute << 5 | m.second / 2);
}

// The file's last write, in seconds since the epoch of the system clock.
int64_t LastWriteSeconds(const std::string& path) {
  const fs::file_time_type written = fs::last_write_time(path);
  const auto system = std::chrono::system_clock::now() +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          written - fs::file_time_type::clock::now());
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

int64_t LocalSeconds(const Moment& m) {
  std::tm local{};
  local.tm_year = m.year - 1900;
  local.tm_mon = m.month - 1;
  local.tm_mday = m.day;
  local.tm_hour = m.hour;
  local.tm_min = m.minute;
  local.tm_sec = m.second;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

TEST(FileTime, AMomentSetIsReadBackInLocalTime) {
  const Moment cases[] = {
      {2009, 2, 2, 12, 34, 56},  {1980, 1, 1, 0, 0, 0},  {2107, 12, 31, 23, 59, 58},
      {2008, 2, 29, 23, 59, 58}, {2000, 2, 29, 6, 0, 2}, {2021, 7, 15, 8, 0, 0},
      {2038, 1, 19, 3, 14, 8},  // past a signed 32-bit count of seconds
  };
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("moment.txt");
  for (const Moment& m : cases) {
    const std::string what = std::to_string(m.year) + "-" + std::to_string(m.month) + "-" +
                             std::to_string(m.day) + " " + std::to_string(m.hour) + ":" +
                             std::to_string(m.minute) + ":" + std::to_string(m.second);
    ASSERT_NE(host::SetHostFileTime(path.c_str(), DosDate(m), DosTime(m)), 0) << what;
    uint16_t date = 0;
    uint16_t time = 0;
    ASSERT_NE(host::GetHostFileTime(path.c_str(), &date, &time), 0) << what;
    EXPECT_EQ(date, DosDate(m)) << what;
    EXPECT_EQ(time, DosTime(m)) << what;
    EXPECT_NEAR(static_cast<double>(LastWriteSeconds(path)), static_cast<double>(LocalSeconds(m)),
                1.0)
        << what;
  }
}

struct InvalidCase {
  std::string what;
  uint16_t date;
  uint16_t time;
};

TEST(FileTime, ADateOrTimeThatNamesNoMomentChangesNothing) {
  const Moment good = {2009, 2, 2, 12, 34, 56};
  const uint16_t noon = DosTime({0, 0, 0, 12, 0, 0});
  const InvalidCase cases[] = {
      {"date 0", 0, noon},
      {"date 0, time 0", 0, 0},
      {"month 0", DosDate({2009, 0, 2, 0, 0, 0}), noon},
      {"month 13", DosDate({2009, 13, 2, 0, 0, 0}), noon},
      {"day 0", DosDate({2009, 2, 0, 0, 0, 0}), noon},
      {"February 30", DosDate({2008, 2, 30, 0, 0, 0}), noon},
      {"February 29 of a common year", DosDate({2009, 2, 29, 0, 0, 0}), noon},
      {"February 29 of 2100", DosDate({2100, 2, 29, 0, 0, 0}), noon},
      {"April 31", DosDate({2009, 4, 31, 0, 0, 0}), noon},
      {"hour 24", DosDate(good), static_cast<uint16_t>(24 << 11)},
      {"minute 60", DosDate(good), static_cast<uint16_t>(12 << 11 | 60 << 5)},
      {"seconds 60", DosDate(good), static_cast<uint16_t>(12 << 11 | 30)},
  };
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("kept.txt");
  ASSERT_NE(host::SetHostFileTime(path.c_str(), DosDate(good), DosTime(good)), 0);
  for (const InvalidCase& c : cases) {
    EXPECT_EQ(host::SetHostFileTime(path.c_str(), c.date, c.time), 0) << c.what;
    uint16_t date = 0;
    uint16_t time = 0;
    ASSERT_NE(host::GetHostFileTime(path.c_str(), &date, &time), 0) << c.what;
    EXPECT_EQ(date, DosDate(good)) << c.what;
    EXPECT_EQ(time, DosTime(good)) << c.what;
  }
}

TEST(FileTime, AReadOnlyFileKeepsItsTimeReadable) {
  const Moment m = {2009, 2, 2, 12, 34, 56};
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("locked.txt");
  ASSERT_NE(host::SetHostFileTime(path.c_str(), DosDate(m), DosTime(m)), 0);
  ASSERT_NE(host::SetHostFileAttributes(path.c_str(), 0x01), 0);
  uint16_t date = 0;
  uint16_t time = 0;
  ASSERT_NE(host::GetHostFileTime(path.c_str(), &date, &time), 0);
  EXPECT_EQ(date, DosDate(m));
  EXPECT_EQ(time, DosTime(m));
}

TEST(FileTime, AMissingFileFails) {
  hosttest::ScratchDirectory dir;
  const std::string missing = (dir.path() / "missing.txt").string();
  const Moment m = {2009, 2, 2, 12, 34, 56};
  EXPECT_EQ(host::SetHostFileTime(missing.c_str(), DosDate(m), DosTime(m)), 0);
  EXPECT_FALSE(fs::exists(missing));
  uint16_t date = 0xEEEE;
  uint16_t time = 0xEEEE;
  EXPECT_EQ(host::GetHostFileTime(missing.c_str(), &date, &time), 0);
}

}  // namespace
