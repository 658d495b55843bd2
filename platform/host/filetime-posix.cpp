// File times on POSIX: the MS-DOS date and time are local time; setting one sets the last
// access and the last modification (POSIX keeps no creation time to set).
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "filetimefields.h"
#include "host/filetime.h"
#include "posixfiledetails.h"

namespace host {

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
  struct tm local {};
  local.tm_year = moment.year - 1900;
  local.tm_mon = moment.month - 1;
  local.tm_mday = moment.day;
  local.tm_hour = moment.hour;
  local.tm_min = moment.minute;
  local.tm_sec = moment.second;
  local.tm_isdst = -1;  // whichever offset the zone has on that day
  *when = std::mktime(&local);
  return *when != static_cast<time_t>(-1);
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
