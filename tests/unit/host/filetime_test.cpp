// File times in MS-DOS packed form on real files: a moment set is read back and lies in
// local time; a date or time that names no moment is refused and changes nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

// The process runs in the zone for a while; the zone it had comes back after.
class ZoneForTheTest {
 public:
  explicit ZoneForTheTest(const char* zone) {
    const char* before = std::getenv("TZ");
    hadZone_ = before != nullptr;
    if (hadZone_) before_ = before;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTheTest() {
    if (hadZone_) {
      ::setenv("TZ", before_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneForTheTest(const ZoneForTheTest&) = delete;
  ZoneForTheTest& operator=(const ZoneForTheTest&) = delete;

 private:
  bool hadZone_ = false;
  std::string before_;
};

// Local dates and times in the zone: every half hour from two hours before to two hours
// after the local times each change of clocks from 1980 to 2040 skips or makes twice,
// and moments drawn from the whole MS-DOS range, in a shuffled order, so that what
// precedes a time met twice is sometimes of the one offset and sometimes of the other.
std::vector<Moment> MomentsAroundClockChanges() {
  std::vector<Moment> moments;
  const auto localOf = [](time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
  };
  const auto offsetAt = [&localOf](time_t when) { return localOf(when).tm_gmtoff; };
  const time_t firstDay = 315532800 / 86400;  // 1980-01-01
  const time_t lastDay = 2208988800 / 86400;  // 2040-01-01
  for (time_t day = firstDay; day < lastDay; ++day) {
    time_t before = day * 86400;
    time_t after = before + 86400;
    if (offsetAt(before) == offsetAt(after)) continue;
    while (after - before > 1) {  // the change comes at `after`
      const time_t middle = before + (after - before) / 2;
      if (offsetAt(middle) == offsetAt(before)) {
        before = middle;
      } else {
        after = middle;
      }
    }
    // Local times as if they were universal: the one offset before the change, the other
    // after it.
    const long offsets[2] = {offsetAt(before), offsetAt(after)};
    time_t local = after + std::min(offsets[0], offsets[1]) - 7200;
    local -= local % 1800;
    for (; local <= after + std::max(offsets[0], offsets[1]) + 7200; local += 1800) {
      std::tm fields{};
      ::gmtime_r(&local, &fields);
      moments.push_back({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                         fields.tm_min, 0});
    }
  }
  std::mt19937 random(1980);
  for (int i = 0; i < 1000; ++i) {
    // From 1980-01-03 to 2107-12-29 in universal time: the local date is in range too.
    const std::tm date = localOf(static_cast<time_t>(315705600 + random() % 4038854400u));
    moments.push_back({date.tm_year + 1900, date.tm_mon + 1, date.tm_mday,
                       static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                       static_cast<int>(random() % 30) * 2});
  }
  for (size_t i = moments.size(); i > 1; --i) std::swap(moments[i - 1], moments[random() % i]);
  return moments;
}

TEST(FileTime, TheMomentSetIsTheLibraryConversionsInZonesThatChangeClocks) {
  // The library's conversion starts from the offset of its last answer, and so answers
  // a time met twice with the offset of the time before it: the moment a file is given
  // must be the one it gives in the same order of calls. The zone files are those of the
  // host; a zone it lacks counts as universal time.
  const char* zones[] = {
      "UTC0",
      "Europe/Berlin",
      "America/New_York",
      "Australia/Lord_Howe",  // a change of half an hour
      "America/Sao_Paulo",    // clocks changed at midnight
      "Pacific/Apia",         // 2011-12-30 left out whole
      "Europe/Dublin",        // the summer offset counted as standard time
      "Antarctica/Troll",     // a change of two hours
      "EST5EDT,M3.2.0,M11.1.0",
  };
  const Moment before = {2001, 1, 15, 12, 0, 0};  // a time no zone skips or makes twice
  hosttest::ScratchDirectory dir;
  const std::string path = dir.File("zoned.txt");
  for (const char* zone : zones) {
    ZoneForTheTest inZone(zone);
    const std::vector<Moment> moments = MomentsAroundClockChanges();
    // Both conversions start from the same last answer: the one for `before`.
    LocalSeconds(before);
    std::vector<int64_t> expected;
    for (const Moment& m : moments) expected.push_back(LocalSeconds(m));
    LocalSeconds(before);
    ASSERT_NE(host::SetHostFileTime(path.c_str(), DosDate(before), DosTime(before)), 0);
    int differences = 0;
    for (size_t i = 0; i < moments.size() && differences < 10; ++i) {
      const Moment& m = moments[i];
      ASSERT_NE(host::SetHostFileTime(path.c_str(), DosDate(m), DosTime(m)), 0) << zone;
      struct stat info;
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      if (static_cast<int64_t>(info.st_mtime) == expected[i]) continue;
      ++differences;
      ADD_FAILURE() << zone << " " << m.year << "-" << m.month << "-" << m.day << " " << m.hour
                    << ":" << m.minute << ":" << m.second << " (moment " << i
                    << "): " << info.st_mtime << ", the library's " << expected[i];
    }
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
