// Message codes reported by the FFS2 commands.
#pragma once

#include "console/messages.h"

// The only code in this list without MSG_FATAL.
constexpr MessageCode MSG_FFS2_WARNING = 0x05;
// This value and 0x1F, 0x23, 0x28 and 0x29 also stand in the erase commands' list under other
// names, so a change of number has to be made in both.
constexpr MessageCode MSG_FFS2_NO_DRIVE_PARAMETERS = MSG_FATAL | 0x1E;
constexpr MessageCode MSG_FFS2_NOT_SUPPORTED = MSG_FATAL | 0x1F;
constexpr MessageCode MSG_FFS2_CARD_REMOVED = MSG_FATAL | 0x23;
constexpr MessageCode MSG_FFS2_WRITE_PROTECTED = MSG_FATAL | 0x28;
constexpr MessageCode MSG_FFS2_ABORTED = MSG_FATAL | 0x29;
constexpr MessageCode MSG_FFS2_CANT_CHANGE_DIRECTORY = MSG_FATAL | 0x3B;
// FormatFfs2Card hands this to ShowMessage, so the socket reset and the closing of the session
// still follow.
constexpr MessageCode MSG_FFS2_FORMAT_FAILED = MSG_FATAL | 0x3D;

// The copy commands: reported while the run goes on, or ending it.
constexpr MessageCode MSG_COPY_CANT_READ = MSG_FATAL | 0x2A;
constexpr MessageCode MSG_COPY_CANT_WRITE = MSG_FATAL | 0x2B;
constexpr MessageCode MSG_COPY_WRITE_FAILED = MSG_FATAL | 0x2E;
constexpr MessageCode MSG_COPY_READ_FAILED = MSG_FATAL | 0x30;
constexpr MessageCode MSG_COPY_CANT_CREATE_HOST_DIRECTORY = MSG_FATAL | 0x38;
constexpr MessageCode MSG_COPY_CANT_CREATE_CARD_DIRECTORY = MSG_FATAL | 0x3A;
constexpr MessageCode MSG_COPY_CANT_FIND_HOST_FILES = MSG_FATAL | 0x3C;
