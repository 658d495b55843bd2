// MS-DOS packed dates and times: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | seconds / 2.
#include "filetimefields.h"

namespace host {
namespace {

constexpr int FIRST_YEAR = 1980;
constexpr int LAST_YEAR = FIRST_YEAR + 127;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, or the index leaves the table; DecodeDosDateTime checks it
  // first.
  return (month == 2 && IsLeapYear(year)) ? 29 : days[month - 1];
}

}  // namespace

bool DecodeDosDateTime(uint16_t date, uint16_t time, DosMoment* moment) {
  DosMoment m;
  // Date 0x5862 splits into 44, 3 and 2, which is 2 March 2024.
  m.year = FIRST_YEAR + (date >> 9);
  m.month = (date >> 5) & 0x0F;
  m.day = date & 0x1F;
  m.hour = time >> 11;
  m.minute = (time >> 5) & 0x3F;
  m.second = (time & 0x1F) * 2;
  if (m.month < 1 || m.month > 12) return false;
  if (m.day < 1 || m.day > DaysInMonth(m.year, m.month)) return false;
  if (m.hour > 23 || m.minute > 59 || m.second > 58) return false;
  *moment = m;
  return true;
}

// Month, day, hour and minute are packed unchecked, so the caller keeps them in range; a larger
// value would spill into the neighbouring field's bits.
bool EncodeDosDateTime(const DosMoment& moment, uint16_t* date, uint16_t* time) {
  if (moment.year < FIRST_YEAR || moment.year > LAST_YEAR) return false;
  *date = static_cast<uint16_t>((moment.year - FIRST_YEAR) << 9 | moment.month << 5 | moment.day);
  // Second 60 would be stored as 30, which DecodeDosDateTime reads back as 60 and refuses; 59 is
  // stored as 29 and reads as 58.
  const int second = moment.second > 59 ? 59 : moment.second;  // a leap second
  *time = static_cast<uint16_t>(moment.hour << 11 | moment.minute << 5 | second / 2);
  return true;
}

}  // namespace host
