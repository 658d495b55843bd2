// The message numbers the tool reports, one name each, with the class it is reported in.
// The number is the index into the message table and the exit status of a run it ends.
#pragma once

#include "console/messages.h"

// Each constant joins an index into the message table with class bits, so that one value tells the
// reporting routines which text to print, how to label it and whether to end the run. Codes
// without a class bit return to the caller, while usage and fatal codes end the run when passed to
// ShowMessageAndStop or AlertMessage. The index must match the position of its text in the table.
// The arguments must match that text's directives in order and kind, since a mismatch still
// compiles and reads as 0 or null.
constexpr MessageCode MSG_NO_SOCKET_SERVICES = 0x00;  // a warning
constexpr MessageCode MSG_READ_VERIFY_STATE = 0x02;
constexpr MessageCode MSG_FTL_SUPPORT_STATE = 0x03;
constexpr MessageCode MSG_PRIVATE_FLAG_STATE = 0x04;
constexpr MessageCode MSG_FFS2_WARNING = 0x05;  // reported while the run goes on
// Takes the socket as an integer, then the power state and the card mode as texts.
constexpr MessageCode MSG_SOCKET_POWER_STATE = 0x07;
constexpr MessageCode MSG_CARD_ERASED = 0x09;
constexpr MessageCode MSG_SOCKET_WAS_RESET = 0x0B;

// With the usage bit the value is 0x2000000C: MSG_NUMBER_MASK reduces it to index 12, and its low
// 16 bits give exit status 12.
constexpr MessageCode MSG_BAD_NUMBER = MSG_USAGE | 0x0C;
constexpr MessageCode MSG_BAD_ON_OFF = MSG_USAGE | 0x0D;
constexpr MessageCode MSG_BAD_OPTION = MSG_USAGE | 0x0E;

constexpr MessageCode MSG_CLIENT_NOT_INSTALLED = MSG_FATAL | 0x11;
constexpr MessageCode MSG_NO_MEMORY = MSG_FATAL | 0x12;
constexpr MessageCode MSG_SOCKET_INVALID = MSG_FATAL | 0x13;
constexpr MessageCode MSG_UNKNOWN_FLAG_INDEX = MSG_FATAL | 0x15;
constexpr MessageCode MSG_NO_CARD_SERVICES = MSG_FATAL | 0x16;
constexpr MessageCode MSG_GENERAL_FAILURE = MSG_FATAL | 0x18;
constexpr MessageCode MSG_NO_CS_HANDLE = MSG_FATAL | 0x19;
constexpr MessageCode MSG_IOCTL_FAILED = MSG_FATAL | 0x1A;
constexpr MessageCode MSG_LENGTH_UNKNOWN = MSG_FATAL | 0x1B;
// Takes the code as an integer, padded to four hexadecimal digits (0x1F appears as 001Fh), then a
// text for the second line.
constexpr MessageCode MSG_CS_ERROR_CODE = MSG_FATAL | 0x1C;
constexpr MessageCode MSG_NO_CARD_IN_SOCKET = MSG_FATAL | 0x1D;
constexpr MessageCode MSG_NO_DRIVE_PARAMETERS = MSG_FATAL | 0x1E;
constexpr MessageCode MSG_NOT_SUPPORTED_FOR_CARD = MSG_FATAL | 0x1F;
constexpr MessageCode MSG_SOCKET_IN_USE = MSG_FATAL | 0x20;
constexpr MessageCode MSG_DRIVE_IN_USE = MSG_FATAL | 0x21;
constexpr MessageCode MSG_CARD_REMOVED = MSG_FATAL | 0x23;
constexpr MessageCode MSG_WRITE_FAILURE = MSG_FATAL | 0x24;  // of standard output, on stderr
constexpr MessageCode MSG_ERASE_BLOCK_FAILED = MSG_FATAL | 0x25;
constexpr MessageCode MSG_TOO_MANY_ERRORS = MSG_FATAL | 0x26;
constexpr MessageCode MSG_SECTOR_0_BAD = MSG_FATAL | 0x27;
constexpr MessageCode MSG_WRITE_PROTECTED = MSG_FATAL | 0x28;
constexpr MessageCode MSG_ABORTED_BY_USER = MSG_FATAL | 0x29;
constexpr MessageCode MSG_CANNOT_OPEN_TO_READ = MSG_FATAL | 0x2A;
constexpr MessageCode MSG_CANNOT_OPEN_TO_WRITE = MSG_FATAL | 0x2B;
constexpr MessageCode MSG_CARD_WRITING_FAILED = MSG_FATAL | 0x2D;
constexpr MessageCode MSG_FILE_WRITING_FAILED = MSG_FATAL | 0x2E;
constexpr MessageCode MSG_CARD_READING_FAILED = MSG_FATAL | 0x2F;
constexpr MessageCode MSG_FILE_READING_FAILED = MSG_FATAL | 0x30;
constexpr MessageCode MSG_OFFSET_BEYOND_CARD = MSG_FATAL | 0x31;
constexpr MessageCode MSG_CANNOT_TRANSFER_LENGTH = MSG_FATAL | 0x32;
constexpr MessageCode MSG_SOCKET_NOT_DEFINED = MSG_FATAL | 0x33;
constexpr MessageCode MSG_FILE_NOT_DEFINED = MSG_FATAL | 0x34;
constexpr MessageCode MSG_PATH_NOT_DEFINED = MSG_FATAL | 0x35;
constexpr MessageCode MSG_FTL_FORMAT_FAILED = MSG_FATAL | 0x36;
constexpr MessageCode MSG_TOO_FEW_ERASE_BLOCKS = MSG_FATAL | 0x37;
constexpr MessageCode MSG_CANNOT_CREATE_HOST_DIRECTORY = MSG_FATAL | 0x38;
constexpr MessageCode MSG_CANNOT_CREATE_CARD_DIRECTORY = MSG_FATAL | 0x3A;
constexpr MessageCode MSG_CANNOT_CHANGE_CARD_DIRECTORY = MSG_FATAL | 0x3B;
constexpr MessageCode MSG_CANNOT_FIND_HOST_FILES = MSG_FATAL | 0x3C;
constexpr MessageCode MSG_FFS2_FORMAT_FAILED = MSG_FATAL | 0x3D;
constexpr MessageCode MSG_VOLUME_NOT_LOCKED = MSG_FATAL | 0x3E;
// The drive is passed as a character, which counts as an integer argument; a string would read as
// 0.
constexpr MessageCode MSG_UNMOUNT_FAILED = MSG_FATAL | 0x3F;
