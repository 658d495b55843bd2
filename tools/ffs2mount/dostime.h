// MS-DOS packed date and time (local time, two-second steps, 1980 to 2107) and the
// system's seconds, both ways, as tarnex sets and reads host file times.
#pragma once

#include <cstdint>
#include <ctime>

// False when the date and time name no moment (month 0, day 31 of April, hour 24 ...).
bool TimeOfDos(uint16_t date, uint16_t time, time_t* when);
// False outside 1980 to 2107; odd seconds round down.
bool DosOfTime(time_t when, uint16_t* date, uint16_t* time);
