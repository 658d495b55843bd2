// The POSIX form of what a copy carries with a file: attributes in the mode and the name,
// MS-DOS date and time as a moment in local time. Shared by the routines that reach a file
// by its path and those that work on an open file.
#pragma once

#include <cstdint>
#include <ctime>

#include <sys/types.h>

namespace host {

// The carried attributes of a file of that mode and path: read-only is an owner without
// write permission, hidden a last component that starts with a dot.
uint8_t AttributesOfMode(mode_t mode, const char* path);

// The permission bits (and the set-id and sticky bits) of `mode` given the carried
// attributes: read-only takes every write permission, else the owner's comes back.
mode_t ModeWithAttributes(mode_t mode, uint8_t attributes);

// The MS-DOS date and time of a moment, in local time. False when it has none.
bool DosDateTimeOfMoment(time_t when, uint16_t* date, uint16_t* time);

// The moment that an MS-DOS date and time name in local time. False when they name none.
bool MomentOfDosDateTime(uint16_t date, uint16_t time, time_t* when);

}  // namespace host
