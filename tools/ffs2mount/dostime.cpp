#include "dostime.h"

#include <mutex>
#include <unordered_map>

namespace {

bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

bool ConvertDos(uint16_t date, uint16_t time, time_t* when) {
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 58) return false;
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // whichever offset the zone has on that day
  *when = mktime(&local);
  return *when != static_cast<time_t>(-1);
}

// The C library's conversion of local fields looks at the time-zone file again on every
// call (a file-system call each); a card holds few distinct stamps, and the zone's rules
// do not change under a running mount, so each stamp is converted once.
std::mutex memoLock;
std::unordered_map<uint32_t, time_t> memo;  // date << 16 | time -> the moment; -1: none
constexpr size_t MEMO_LIMIT = 65536;

}  // namespace

bool TimeOfDos(uint16_t date, uint16_t time, time_t* when) {
  const uint32_t key = static_cast<uint32_t>(date) << 16 | time;
  std::lock_guard<std::mutex> hold(memoLock);
  auto found = memo.find(key);
  if (found == memo.end()) {
    time_t moment = -1;
    if (!ConvertDos(date, time, &moment)) moment = -1;
    if (memo.size() >= MEMO_LIMIT) memo.clear();
    found = memo.emplace(key, moment).first;
  }
  if (found->second == static_cast<time_t>(-1)) return false;
  *when = found->second;
  return true;
}

bool DosOfTime(time_t when, uint16_t* date, uint16_t* time) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return false;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return false;
  const int second = local.tm_sec > 59 ? 58 : local.tm_sec;  // a leap second
  *date = static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  *time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
  return true;
}
