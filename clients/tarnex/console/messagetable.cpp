// The 65 message texts, indexed by message number. The texts are the system's own and
// are printed exactly as they stand, spelling included.
#include "console/messages.h"

namespace {

const char* const MESSAGE_TEXTS[MESSAGE_COUNT] = {
    /* 0x00 */ "Socket Services not loaded\n",
    /* 0x01 */ "LBA support %s.\n",
    /* 0x02 */ "Numerous scaning by Read Verify command during formating is %s.\n",
    /* 0x03 */ "FTL support %s.\n",
    /* 0x04 */ "State of flag '%s' is '%s'\n",
    /* 0x05 */ "FFS2 warning: '%s'\n",
    /* 0x06 */ "Write cache for TARNEX's drives is %s.\n",
    /* 0x07 */ "The power on the socket %d is %s. Card is in the '%s' mode.\n",
    /* 0x08 */ "Too many drive letters were reserved. Maximal number: %d\n",
    /* 0x09 */ "Card in the socket %d was erased.\n",
    /* 0x0A */ "Drive preferences were updated.\n",
    /* 0x0B */ "Card in the socket %d was reset.\n",
    /* 0x0C */ "Unrecognized numeric value '%s'\n",
    /* 0x0D */ "Unrecognized boolean parameter '%s'\n",
    /* 0x0E */ "Unrecognized option '%s'\n",
    /* 0x0F */ "TARNEX already loaded. Type TARNEX /? for help.\n",
    /* 0x10 */ "TARNEX is not installed. Type TARNEX /? for help.\n",
    /* 0x11 */ "%s is not installed.\n",
    /* 0x12 */ "Insufficient memory to load TARNEX\n",
    /* 0x13 */ "Socket number %d is invalid\n",
    /* 0x14 */ "Drive letter '%c' is incorrect\n",
    /* 0x15 */ "Unrecognized internal flag index: '%d'\n",
    /* 0x16 */ "Incorrect version of Card Services or Card Services not installed.\n",
    /* 0x17 */
    "Unable to register as Card Services Client\n"
    "       Return Code %04X",
    /* 0x18 */ "TARNEX detected general failure\n",
    /* 0x19 */ "Can't get the CS handle of %s driver\n",
    /* 0x1A */ "Can't proceed IOCTL request\n",
    /* 0x1B */ "Can't detect length of '%s'\n",
    /* 0x1C */
    "CS return error code: %04Xh\n"
    "%s\n",
    /* 0x1D */ "No card in the socket %d\n",
    /* 0x1E */ "Unable to retrieve drive parameters\n",
    /* 0x1F */ "This function is not supported for the card in the socket %d\n",
    /* 0x20 */ "Card in the socket %d in used by another procces.\n",
    /* 0x21 */ "Card in the drive '%c' is used by another procces.\n",
    /* 0x22 */ "Can not update drive preferences.\n",
    /* 0x23 */ "Card has been removed!\n",
    /* 0x24 */ "Write failure!\n",
    /* 0x25 */ "The failure occured during erasing the block %d\n",
    /* 0x26 */ "Too many errors. Card may be physically damaged!\n",
    /* 0x27 */ "Sector 0 bad - disk unusable or card is write protected.\n",
    /* 0x28 */ "Card in the socket %d is write protected.\n",
    /* 0x29 */ "Operation aborted by user.\n",
    /* 0x2A */ "Can not open file '%s' to read.\n",
    /* 0x2B */ "Can not open file '%s' to write.\n",
    /* 0x2C */ "For ATA card parameters must be multiple of %d Bytes.\n",
    /* 0x2D */ "The card writing failure.\n",
    /* 0x2E */ "The file writing failure.\n",
    /* 0x2F */ "The card reading failure.\n",
    /* 0x30 */ "The file reading failure.\n",
    /* 0x31 */ "The card offset for transfer is larger as the card size.\n",
    /* 0x32 */ "Can not transfer the required number of bytes.\n",
    /* 0x33 */ "The socket was not defined.\n",
    /* 0x34 */ "The file name was not defined.\n",
    /* 0x35 */ "The path was not defined.\n",
    /* 0x36 */ "Error occured during FTL formatting in socket %d\n",
    /* 0x37 */
    "Card in the socket %d contains not enough erase blocks.\n"
    "         FTL format cannot be performed on cards with less than 2 erase blocks\n",
    /* 0x38 */ "Can't create directory: '%s'\n",
    /* 0x39 */ "Can't change directory: '%s'\n",
    /* 0x3A */ "Can't create FFS2 directory: '%s'\n",
    /* 0x3B */ "Can't change FFS2 directory: '%s'\n",
    /* 0x3C */ "OS can't find files: '%s'\n",
    /* 0x3D */ "Error occured during FFS2 formatting in socket %d\n",
    /* 0x3E */
    "TARNEX could not lock the specified volume. Please make sure that all\n"
    "         other programs accessing this device are terminated and all explorer\n"
    "         windows are closed.\n",
    /* 0x3F */ "TARNEX could not unmount the drive '%c:'.\n",
    /* 0x40 */
    "TARNEX was not configured to create drive letters\n"
    "'on-the-fly'. You can't modify drive letter preferences\n",
};

}  // namespace

const char* MessageText(uint32_t number) {
  return number < MESSAGE_COUNT ? MESSAGE_TEXTS[number] : nullptr;
}
