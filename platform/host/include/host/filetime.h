// File times in their MS-DOS packed form, in local time: date = (year - 1980) << 9 |
// month << 5 | day, time = hour << 11 | minute << 5 | seconds / 2.
#pragma once

#include <cstdint>

namespace host {

// The last-write time of the path. Nonzero on success.
uint16_t GetHostFileTime(const char* path, uint16_t* date, uint16_t* time);

// Sets the path's times (last write and last access, and creation where the host keeps
// one) to the given date and time. Nonzero on success; a date or time that names no
// valid moment fails and changes nothing.
uint16_t SetHostFileTime(const char* path, uint16_t date, uint16_t time);

}  // namespace host
