// Every line is printed exactly, trailing blanks included.
#include "frontend/usage.h"

#include "console/outputstream.h"

namespace {

// Ends inside the "where:" list, which USAGE_BLOCK_2 continues, so the two must be printed back to
// back. Nothing ties these texts to the parser: an option added to or dropped from ParseOne has to
// be changed here by hand as well.
const char USAGE_BLOCK_1[] =
    "TARNEX: command line utility\n"
    "Syntax: TARNEX [/H|?] [/E] [/ES:n] \n"
    "               [/DI:n] [/FC:n] [/Y] \n"
    "               [</TL:n> [/FS:filesystem]] \n"
    "               [</DF=filename> </RS:n | WS:n> [/A:n] [/L:n]] \n"
    "               [</FF:n | /CH:n | /CF:n /CC:n | /DD:n> [/CD=path]] \n"
    "\n"
    " where: /H           - Display brief usage message\n";

// The wording "socket/drive" or plain "socket" matters to the user: /ES goes through ParseTarget
// and takes a drive letter, whereas /DI and /FC go through ParseSocket, which accepts numbers
// alone. The /E described here is handled by PreScanOptions and not by the main pass, so it takes
// effect wherever it stands on the command line.
const char USAGE_BLOCK_2[] =
    "        /E           - Silent mode: no output is performed\n"
    "        /ES:n        - Erase the whole media of the card in the \n"
    "                       socket/drive 'n'\n"
    "                       (After erase card would be recognized as 'Unformatted')\n"
    "        /DI:n        - Display Identify Drive information for the card in\n"
    "                       the socket 'n'\n"
    "        /FC:n        - Force media change in the socket 'n'.\n"
    "                       (Reset the socket 'n').\n"
    "                       This parameter has sense only if  drive letter \n"
    "                       connected with this socket exists, otherwise \n"
    "                       TARNEX does nothing.\n"
    "        /Y           - Assume Yes on all queries.\n";

// The defaults named here repeat initial values of SettingsRecord: FAT for /FS and 0 for /A.
// Changing one there means changing this text too. The /L default depends on the direction, so the
// record holds just the mark 0xFFFFFFFF for "not given". /DF and /CD are written with ':' here and
// with '=' in the syntax lines; ReadOptionChar treats both signs alike.
const char USAGE_BLOCK_3[] =
    "\n"
    "   FTL support\n"
    "        /TL:n        - Create FTL partition on the card in the socket/drive 'n'\n"
    "        /FS:FileSys  - Specifies the type of the file system (FAT or NTFS).\n"
    "                       (default: FAT).\n"
    "                       If you don't want that FORMAT.COM will be invoked \n"
    "                       automatically use /FS:NONE\n"
    "                       This option can be used only together with /TL\n"
    "                       Note: FTL can be used only with FLASH cards\n"
    "\n"
    "   Support of raw read and write operations on the storage cards without\n"
    "   file-system:\n"
    "        /DF:filename - Specifies data file for the raw data transfer.\n"
    "                       (default extension is .BIN).\n"
    "        /RS:n        - Read raw data from the card in the socket 'n'.\n"
    "        /WS:n        - Write raw data to the card in the socket 'n'.\n"
    "        /A:n         - The card address at which to transfer raw data\n"
    "                       in bytes  (default: 0).\n"
    "        /L:n         - The length (amount of raw data) to transfer in bytes\n"
    "                       (default: if /RS - the card size\n"
    "                                 if /WS - the file size)\n"
    "\n"
    "   Flash File System II support\n"
    "        /CD:Path     - Specifies target path.\n"
    "                       If /DD - the path on the FFS2 partition.\n"
    "                       If /CF - the target directory to copy.\n"
    "                       If /CC - the source directory to copy.\n"
    "        /DD:n        - Print directory list for ROOT directory or \n"
    "                       for directory specified with /CD option for the card in\n"
    "                       the socket/drive 'n'.\n"
    "        /CF:n        - Copy all contents of card in socket/drive 'n' with \n"
    "                       directory  structure to the target directory.\n"
    "        /CC:n        - Copy all contents of the target directory\n"
    "                       with directory structure to the socket/drive 'n'.\n"
    "        /CH:n        - Check directory and file structure for the card in the\n"
    "                       socket/drive 'n'.\n"
    "        /FF:n        - Format card in socket/drive 'n' to Flash File System II.\n";

// Kept apart from the block below because it holds no conversions and goes out through PutString.
// The "Query current state" default of /PS matches the initial PowerAction of 3, which ParsePower
// leaves alone when no on or off follows the socket number.
const char EXTENDED_USAGE_BLOCK_1[] =
    "Syntax: TARNEX [/FL:on|off] [/UM] [/PS:n<,on|off>] [/VR:on|off] \n"
    "               [/SE][/PF:Flag[,<on|off>]] \n"
    "\n"
    "where:\n"
    "\n"
    "    /FL:off|on        - Switch off/on FTL support\n"
    "    /UM               - Unmount all TARNEX's volumes.\n"
    "                        Note: After unmounting we can use 'NET STOP TARNEX'.\n"
    "    /PS:n[,off|on]    - Remove/Restore power on the socket 'n'\n"
    "                        (default: Query current state)\n"
    "    /VR:on            - Enable numerous scaning by Read Verify command\n"
    "                        during formating.\n";

// A format string, unlike the other blocks: each %2d takes one flag number, in the order of the
// table rows. A new row needs one more argument in PrintExtendedUsage, and a literal percent sign
// would have to be doubled. The width of 2 prints 0 as " 0" and keeps the columns aligned up to
// 99. The Default column is fixed text and does not show the current state of a flag. The forms
// with 'm' at the end are those ParseTargetWithLimit splits: /TL:1,8 sets UnitLimit to 8.
const char EXTENDED_USAGE_FORMAT_2[] =
    "    /PF:Flag[,on|off] - Set off/on internal private flags used for debug and\n"
    "                        test purposes. Please note, that flags are specific\n"
    "                        for every CS client.\n"
    "                        (default: Query current state)\n"
    "\n"
    "                         Flag   Client          Description            Default\n"
    "                        ------  --------  -------------------------    -------\n"
    "\n"
    "                         %2d    BRENNIK    If Off BRENNIK ignore VBM      On\n"
    "                                          and work only via BAM on\n"
    "                                          FTL partition\n"
    "\n"
    "                         %2d    BRENNIK    Switch On/Off the full         Off\n"
    "                                          available security checking\n"
    "                                          for FTL support\n"
    "\n"
    "                         %2d    BRENNIK    If On BRENNIK read the         Off\n"
    "                                          WORD/BYTE back to verify,\n"
    "                                          If Off BRENNIK check only\n"
    "                                          Status register.\n"
    "\n"
    "                         %2d    BRENNIK    If On BRENNIK send commands    On\n"
    "                                          to FLASH using assembler.\n"
    "                                          If Off using standard\n"
    "                                          WRITE_REGISTER_xxx\n"
    "\n"
    "                         %2d    BRENNIK    If On Check FTL structures     Off\n"
    "                                          after FTL partition is recognized\n"
    "\n"
    "    /SE               - Skip Erase card during FTL format\n"
    "    /ES:n,m           - Erase 'm' erase units of the card in the socket/drive n\n"
    "    /TL:n,m           - Create FTL partition  on the card in the socket/drive n\n"
    "                        but break format after first 'm' erase units\n"
    "\n";
}  // namespace

// Reached through /H and --help while options are parsed, and from the driver when no operation
// was requested; in the second case the Card Services checks have already passed. The blocks are
// pieces of one text, so their order is fixed.
void PrintUsage() {
  Output->PutString(USAGE_BLOCK_1);
  Output->PutString(USAGE_BLOCK_2);
  Output->PutString(USAGE_BLOCK_3);
  // The last block already ends its line, so each of these adds an empty line.
  Output->PutString("\n");
  Output->PutString("\n");
  Output->PutString("\n");
}

// Reached through /UH. The numbers printed are the ones a user types after /PF: and that
// RunPrivateFlag passes on as the index, so the arguments must follow the order of the rows.
// Swapping two of them would still print neatly but would send the user to the wrong flag.
void PrintExtendedUsage() {
  Output->PutString(EXTENDED_USAGE_BLOCK_1);
  // The five private flags of the flash client, numbered 0 to 4.
  Output->Print(EXTENDED_USAGE_FORMAT_2, 0, 1, 2, 3, 4);
}
