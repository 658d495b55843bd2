// Message codes reported by the erase and FTL format commands.
#pragma once

#include "console/messages.h"

// The only code in this list without MSG_FATAL. EraseFlashMedia shows it after an erase that
// succeeded but reported bad blocks.
constexpr MessageCode MSG_CARD_ERASED = 0x09;
constexpr MessageCode MSG_NO_MEMORY = MSG_FATAL | 0x12;
constexpr MessageCode MSG_NO_DRIVE_PARAMETERS = MSG_FATAL | 0x1E;
constexpr MessageCode MSG_NOT_SUPPORTED_FOR_CARD = MSG_FATAL | 0x1F;
constexpr MessageCode MSG_CARD_REMOVED = MSG_FATAL | 0x23;
constexpr MessageCode MSG_ERASE_BLOCK_FAILED = MSG_FATAL | 0x25;
constexpr MessageCode MSG_TOO_MANY_ERRORS = MSG_FATAL | 0x26;
constexpr MessageCode MSG_SECTOR_0_BAD = MSG_FATAL | 0x27;
constexpr MessageCode MSG_WRITE_PROTECTED = MSG_FATAL | 0x28;
constexpr MessageCode MSG_ABORTED_BY_USER = MSG_FATAL | 0x29;
// MSG_FATAL alone does not end the run: FtlFormat passes this code to ShowMessage and goes on to
// its clean-up.
constexpr MessageCode MSG_FTL_FORMAT_FAILED = MSG_FATAL | 0x36;
constexpr MessageCode MSG_TOO_FEW_ERASE_BLOCKS = MSG_FATAL | 0x37;
