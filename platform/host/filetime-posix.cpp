// File times on POSIX: the MS-DOS date and time are local time; setting one sets the last
// access and the last modification (POSIX keeps no creation time to set).
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "filetimefields.h"
#include "host/filetime.h"

namespace host {

uint16_t GetHostFileTime(const char* path, uint16_t* date, uint16_t* time) {
  struct stat info;
  if (::stat(path, &info) != 0) return 0;
  struct tm local;
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return 0;
  DosMoment moment;
  moment.year = local.tm_year + 1900;
  moment.month = local.tm_mon + 1;
  moment.day = local.tm_mday;
  moment.hour = local.tm_hour;
  moment.minute = local.tm_min;
  moment.second = local.tm_sec;
  return EncodeDosDateTime(moment, date, time) ? 1 : 0;
}

uint16_t SetHostFileTime(const char* path, uint16_t date, uint16_t time) {
  DosMoment moment;
  if (!DecodeDosDateTime(date, time, &moment)) return 0;
  struct tm local {};
  local.tm_year = moment.year - 1900;
  local.tm_mon = moment.month - 1;
  local.tm_mday = moment.day;
  local.tm_hour = moment.hour;
  local.tm_min = moment.minute;
  local.tm_sec = moment.second;
  local.tm_isdst = -1;  // whichever offset the zone has on that day
  const time_t when = std::mktime(&local);
  if (when == static_cast<time_t>(-1)) return 0;
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path, times, 0) == 0 ? 1 : 0;
}

}  // namespace host
