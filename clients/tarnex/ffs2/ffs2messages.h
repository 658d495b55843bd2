// Message codes reported by the FFS2 commands.
#pragma once

#include "console/messages.h"

// The only code here without MSG_FATAL. The others combine it with a number, so compare against
// the whole constant and not its low part.
constexpr MessageCode MSG_FFS2_WARNING = 0x05;
constexpr MessageCode MSG_FFS2_NO_DRIVE_PARAMETERS = MSG_FATAL | 0x1E;
constexpr MessageCode MSG_FFS2_NOT_SUPPORTED = MSG_FATAL | 0x1F;
constexpr MessageCode MSG_FFS2_CARD_REMOVED = MSG_FATAL | 0x23;
constexpr MessageCode MSG_FFS2_WRITE_PROTECTED = MSG_FATAL | 0x28;
constexpr MessageCode MSG_FFS2_ABORTED = MSG_FATAL | 0x29;
constexpr MessageCode MSG_FFS2_CANT_CHANGE_DIRECTORY = MSG_FATAL | 0x3B;
constexpr MessageCode MSG_FFS2_FORMAT_FAILED = MSG_FATAL | 0x3D;
