// The usage errors of the command line.
#pragma once

#include "console/messages.h"

constexpr MessageCode MSG_BAD_NUMBER = MSG_USAGE | 0x0C;   // "Unrecognized numeric value"
constexpr MessageCode MSG_BAD_ON_OFF = MSG_USAGE | 0x0D;   // "Unrecognized boolean parameter"
constexpr MessageCode MSG_BAD_OPTION = MSG_USAGE | 0x0E;   // "Unrecognized option"
