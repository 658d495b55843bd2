/*
 * Checks the conversion between packed DOS date and time fields and time_t in both directions,
 * with the limits of what the fields can express. Date and Time build the packed values, which go
 * through TimeOfDos, while DosOfTime is given the moments and must return the same fields. Both
 * conversions depend on the process time zone, so the fixture sets it before each test and one
 * test then changes it.
 */
#include "dostime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Universal time: the moments below are then the fields read as they stand.
class DosTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is process-wide and LocalTimeIsUsed changes it, so it is set again before each
    // test. tzset makes the time functions take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// Year since 1980 from bit 9, month from bit 5, day in the low five bits: 2010-06-15 is 30 << 9 |
// 6 << 5 | 15, or 0x3CCF. Nothing is checked, so tests can build impossible dates; month 13 still
// fits its four bits and does not spill into the year.
constexpr uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved in five bits, so 58 becomes 29 and an odd second is lost.
constexpr uint16_t Time(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

TEST_F(DosTimeTest, MomentsBothWays) {
  struct Case {
    uint16_t date, time;
    time_t when;
  };
  // The first and last rows are the earliest and latest stamps the fields can hold. Seconds are
  // even throughout, or the way back would not give the same moment. The last one needs a time_t
  // wider than 32 bits.
  const Case cases[] = {
      {Date(1980, 1, 1), Time(0, 0, 0), 315532800},
      {Date(2000, 2, 29), Time(12, 34, 56), 951827696},  // a leap day
      {Date(2010, 6, 15), Time(23, 59, 58), 1276646398},
      {Date(2107, 12, 31), Time(23, 59, 58), 4354819198},
  };
  for (const Case& c : cases) {
    time_t when = 0;
    ASSERT_TRUE(TimeOfDos(c.date, c.time, &when)) << c.date << " " << c.time;
    EXPECT_EQ(when, c.when);
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(DosOfTime(c.when, &date, &time));
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
}

TEST_F(DosTimeTest, FieldsThatNameNoMomentAreRefused) {
  struct Case {
    uint16_t date, time;
  };
  const Case cases[] = {
      {Date(2001, 2, 29), Time(0, 0, 0)},             // no leap day in 2001
      {Date(2009, 4, 31), Time(0, 0, 0)},             // April has 30 days
      {Date(2009, 0, 1), Time(0, 0, 0)},              // month 0
      {Date(2009, 13, 1), Time(0, 0, 0)},             // month 13
      {Date(2009, 1, 0), Time(0, 0, 0)},              // day 0
      {Date(2009, 1, 1), Time(24, 0, 0)},             // hour 24
      {Date(2009, 1, 1), Time(0, 60, 0)},             // minute 60
      {Date(2009, 1, 1), static_cast<uint16_t>(30)},  // 60 seconds
      {0xFFFF, 0xFFFF},                               // an erased field
  };
  for (const Case& c : cases) {
    // An arbitrary start value, there to show that a refusal leaves the output untouched.
    time_t when = 12345;
    EXPECT_FALSE(TimeOfDos(c.date, c.time, &when)) << c.date << " " << c.time;
    EXPECT_EQ(when, 12345) << "a refused stamp changed the moment";
  }
}

TEST_F(DosTimeTest, OddSecondsRoundDownAndYearsOutsideTheFieldsAreRefused) {
  uint16_t date = 0, time = 0;
  ASSERT_TRUE(DosOfTime(1276646397, &date, &time));  // 2010-06-15 23:59:57
  EXPECT_EQ(time, Time(23, 59, 56));
  // One second before the first year the field can hold; the next call passes the first second
  // after the last, 1980 + 127 = 2107.
  EXPECT_FALSE(DosOfTime(315532799, &date, &time));   // 1979-12-31 23:59:59
  EXPECT_FALSE(DosOfTime(4354819200, &date, &time));  // 2108-01-01
}

TEST_F(DosTimeTest, LocalTimeIsUsed) {
  setenv("TZ", "UTC-2", 1);  // two hours east of Greenwich
  tzset();
  uint16_t date = 0, time = 0;
  ASSERT_TRUE(DosOfTime(1276646398, &date, &time));  // 23:59:58 universal
  // Two hours on from 23:59:58 passes midnight, so the date has to move along with the hour.
  EXPECT_EQ(date, Date(2010, 6, 16));
  EXPECT_EQ(time, Time(1, 59, 58));
  time_t when = 0;
  ASSERT_TRUE(TimeOfDos(Date(2010, 6, 16), Time(1, 59, 58), &when));
  EXPECT_EQ(when, 1276646398);
}

}  // namespace
