// Each named message number shows the text its name speaks of, in the class it is meant
// to be reported in.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "console/messagenumbers.h"

namespace {

// Ties each constant to the message table by content, so a text that is moved or inserted without
// renumbering the constants shows up here. The table below is kept by hand: a constant without a
// row is not checked, so a new message needs a row of its own.
TEST(MessageNumbers, EachNameReachesItsTextInItsClass) {
  // Informational messages carry no class bits at all, so what remains of their code after the
  // number is masked off must be 0.
  constexpr uint32_t INFO = 0;
  const struct {
    MessageCode code;
    // The bits expected outside the number. They matter because the reporting routines decide by
    // them whether the run ends and whether the usage hint is printed.
    uint32_t errorClass;
    // A fragment of the stored text, matched with its case and before any arguments are filled in,
    // which is why some rows contain %s or %d.
    const char* textPart;
  } table[] = {
      {MSG_NO_SOCKET_SERVICES, INFO, "Socket Services not loaded"},
      {MSG_READ_VERIFY_STATE, INFO, "Read Verify"},
      {MSG_FTL_SUPPORT_STATE, INFO, "FTL support %s"},
      {MSG_PRIVATE_FLAG_STATE, INFO, "State of flag"},
      {MSG_FFS2_WARNING, INFO, "FFS2 warning"},
      {MSG_SOCKET_POWER_STATE, INFO, "The power on the socket"},
      {MSG_CARD_ERASED, INFO, "was erased"},
      {MSG_SOCKET_WAS_RESET, INFO, "was reset"},
      {MSG_BAD_NUMBER, MSG_USAGE, "numeric value"},
      {MSG_BAD_ON_OFF, MSG_USAGE, "boolean parameter"},
      {MSG_BAD_OPTION, MSG_USAGE, "Unrecognized option"},
      {MSG_CLIENT_NOT_INSTALLED, MSG_FATAL, "%s is not installed"},
      {MSG_NO_MEMORY, MSG_FATAL, "Insufficient memory"},
      {MSG_SOCKET_INVALID, MSG_FATAL, "is invalid"},
      {MSG_UNKNOWN_FLAG_INDEX, MSG_FATAL, "internal flag index"},
      {MSG_NO_CARD_SERVICES, MSG_FATAL, "Incorrect version of Card Services"},
      {MSG_GENERAL_FAILURE, MSG_FATAL, "general failure"},
      {MSG_NO_CS_HANDLE, MSG_FATAL, "CS handle"},
      {MSG_IOCTL_FAILED, MSG_FATAL, "IOCTL"},
      {MSG_LENGTH_UNKNOWN, MSG_FATAL, "detect length"},
      {MSG_CS_ERROR_CODE, MSG_FATAL, "CS return error code"},
      {MSG_NO_CARD_IN_SOCKET, MSG_FATAL, "No card in the socket"},
      {MSG_NO_DRIVE_PARAMETERS, MSG_FATAL, "drive parameters"},
      {MSG_NOT_SUPPORTED_FOR_CARD, MSG_FATAL, "not supported for the card"},
      {MSG_SOCKET_IN_USE, MSG_FATAL, "Card in the socket %d in used"},
      {MSG_DRIVE_IN_USE, MSG_FATAL, "Card in the drive"},
      {MSG_CARD_REMOVED, MSG_FATAL, "has been removed"},
      {MSG_WRITE_FAILURE, MSG_FATAL, "Write failure!"},
      {MSG_ERASE_BLOCK_FAILED, MSG_FATAL, "erasing the block"},
      {MSG_TOO_MANY_ERRORS, MSG_FATAL, "Too many errors"},
      {MSG_SECTOR_0_BAD, MSG_FATAL, "Sector 0 bad"},
      {MSG_WRITE_PROTECTED, MSG_FATAL, "is write protected"},
      {MSG_ABORTED_BY_USER, MSG_FATAL, "aborted by user"},
      {MSG_CANNOT_OPEN_TO_READ, MSG_FATAL, "to read"},
      {MSG_CANNOT_OPEN_TO_WRITE, MSG_FATAL, "to write"},
      {MSG_CARD_WRITING_FAILED, MSG_FATAL, "card writing failure"},
      {MSG_FILE_WRITING_FAILED, MSG_FATAL, "file writing failure"},
      {MSG_CARD_READING_FAILED, MSG_FATAL, "card reading failure"},
      {MSG_FILE_READING_FAILED, MSG_FATAL, "file reading failure"},
      {MSG_OFFSET_BEYOND_CARD, MSG_FATAL, "larger as the card size"},
      {MSG_CANNOT_TRANSFER_LENGTH, MSG_FATAL, "required number of bytes"},
      {MSG_SOCKET_NOT_DEFINED, MSG_FATAL, "socket was not defined"},
      {MSG_FILE_NOT_DEFINED, MSG_FATAL, "file name was not defined"},
      {MSG_PATH_NOT_DEFINED, MSG_FATAL, "path was not defined"},
      {MSG_FTL_FORMAT_FAILED, MSG_FATAL, "during FTL formatting"},
      {MSG_TOO_FEW_ERASE_BLOCKS, MSG_FATAL, "not enough erase blocks"},
      {MSG_CANNOT_CREATE_HOST_DIRECTORY, MSG_FATAL, "Can't create directory"},
      {MSG_CANNOT_CREATE_CARD_DIRECTORY, MSG_FATAL, "Can't create FFS2 directory"},
      {MSG_CANNOT_CHANGE_CARD_DIRECTORY, MSG_FATAL, "Can't change FFS2 directory"},
      {MSG_CANNOT_FIND_HOST_FILES, MSG_FATAL, "can't find files"},
      {MSG_FFS2_FORMAT_FAILED, MSG_FATAL, "during FFS2 formatting"},
      {MSG_VOLUME_NOT_LOCKED, MSG_FATAL, "could not lock"},
      {MSG_UNMOUNT_FAILED, MSG_FATAL, "could not unmount"},
  };
  for (const auto& row : table) {
    // Drops the class bits, since the table is indexed by the bare number. MSG_OFFSET_BEYOND_CARD,
    // for example, is MSG_FATAL | 49 and looks up text 49.
    const char* text = MessageText(row.code & MSG_NUMBER_MASK);
    // MessageText returns null for a number outside the table, and strstr must not be given null,
    // so the test stops here instead of going on to the next check.
    ASSERT_NE(text, nullptr) << row.textPart;
    EXPECT_NE(std::strstr(text, row.textPart), nullptr) << row.textPart << " -> " << text;
    // The complement of the mask keeps just the class, so a constant with the right number but the
    // wrong class fails as well.
    EXPECT_EQ(row.code & ~MSG_NUMBER_MASK, row.errorClass) << row.textPart;
  }
}

}  // namespace
