// File times on POSIX: the MS-DOS date and time are local time; setting one sets the last
// access and the last modification (POSIX keeps no creation time to set).
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "filetimefields.h"
#include "host/filetime.h"
#include "posixfiledetails.h"

namespace host {
namespace {

// The C library's conversion of local fields tries first the offset of its last answer
// (the moment less the fields read as universal time) and ends there when that fits. The
// same offset is kept here, so that a try that fits needs no call of the library, which
// would look at the time-zone file again each time; a try that does not fit is left to it.
// Every conversion of local fields in the program comes here, so both offsets stay alike
// and every answer is the library's own, also for a time a change of clocks makes twice.
time_t LastOffset = 0;

// Days from 1970-01-01 to the date, in the Gregorian calendar.
int64_t DaysFromEpoch(int year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = y / 400;  // years from 1980 on: never negative
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool DosDateTimeOfMoment(time_t when, uint16_t* date, uint16_t* time) {
  struct tm local;
  if (::localtime_r(&when, &local) == nullptr) return false;
  DosMoment moment;
  moment.year = local.tm_year + 1900;
  moment.month = local.tm_mon + 1;
  moment.day = local.tm_mday;
  moment.hour = local.tm_hour;
  moment.minute = local.tm_min;
  moment.second = local.tm_sec;
  return EncodeDosDateTime(moment, date, time);
}

bool MomentOfDosDateTime(uint16_t date, uint16_t time, time_t* when) {
  DosMoment moment;
  if (!DecodeDosDateTime(date, time, &moment)) return false;
  const time_t asUniversal =
      static_cast<time_t>(DaysFromEpoch(moment.year, moment.month, moment.day) * 86400 +
                          moment.hour * 3600 + moment.minute * 60 + moment.second);
  const time_t guess = asUniversal + LastOffset;
  struct tm local;
  if (::localtime_r(&guess, &local) != nullptr && local.tm_year == moment.year - 1900 &&
      local.tm_mon == moment.month - 1 && local.tm_mday == moment.day &&
      local.tm_hour == moment.hour && local.tm_min == moment.minute &&
      local.tm_sec == moment.second) {
    *when = guess;
    return true;
  }
  local = {};
  local.tm_year = moment.year - 1900;
  local.tm_mon = moment.month - 1;
  local.tm_mday = moment.day;
  local.tm_hour = moment.hour;
  local.tm_min = moment.minute;
  local.tm_sec = moment.second;
  local.tm_isdst = -1;  // whichever offset the zone has on that day
  *when = std::mktime(&local);
  if (*when == static_cast<time_t>(-1)) return false;
  LastOffset = *when - asUniversal;
  return true;
}

uint16_t GetHostFileTime(const char* path, uint16_t* date, uint16_t* time) {
  struct stat info;
  if (::stat(path, &info) != 0) return 0;
  return DosDateTimeOfMoment(info.st_mtime, date, time) ? 1 : 0;
}

uint16_t SetHostFileTime(const char* path, uint16_t date, uint16_t time) {
  time_t when = 0;
  if (!MomentOfDosDateTime(date, time, &when)) return 0;
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path, times, 0) == 0 ? 1 : 0;
}

}  // namespace host
