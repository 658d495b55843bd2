// The fields of an MS-DOS packed date and time, checked both ways.
#pragma once

#include <cstdint>

namespace host {

struct DosMoment {
  int year = 1980;  // 1980 to 2107
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to the length of the month
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 58, even
};

// False when the date and time name no moment: date 0, month 0 or over 12, a day the month
// does not have, hour over 23, minute over 59, seconds over 58.
bool DecodeDosDateTime(uint16_t date, uint16_t time, DosMoment* moment);

// False when the year lies outside 1980 to 2107; odd seconds are rounded down, a leap
// second to 58.
bool EncodeDosDateTime(const DosMoment& moment, uint16_t* date, uint16_t* time);

}  // namespace host
