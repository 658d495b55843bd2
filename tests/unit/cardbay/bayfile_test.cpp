// The bay file: its syntax, its defaults, and the one line that a faulty bay leaves on
// standard error before Card Services go absent.
#include <string>

#include "bayfixture.h"

namespace baytest {
namespace {

// One faulty bay and the line it must produce. The last two members default to null, so a row
// needs them only when the fault depends on a second file. The name also becomes part of the test
// name, so it must be unique and made of letters, digits or underscores.
struct FaultCase {
  const char* name;
  const char* bay;
  const char* expected;             // $BAY: the bay file, $DIR: its directory
  const char* otherFile = nullptr;  // written before the bay is loaded
  const char* otherText = nullptr;
};

// Names the case in test listings.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// Fills the test's own paths into an expected message. Every occurrence of a mark is replaced, and
// the search restarts at the beginning each time, so a path must not contain the mark itself.
std::string Substitute(std::string text, const std::string& bay, const std::string& dir) {
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"$BAY", bay}, {"$DIR", dir}}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), value);
  }
  return text;
}

// The number after $BAY is the line at fault, counted from 1 with comment lines included. Several
// rows sit right on a limit: 4096M is 2^32, one more than 32 bits hold; 256K / 64K gives blocks 0
// to 3, so block 4 is the first one beyond the card; sockets = 1 allows only socket 0. Faults
// between sections are reported at the later one, such as the second use of a drive letter. When
// no key names the image, a wrong length is reported at the section header. Paths are compared
// after "./" is resolved but shown as written.
const FaultCase kFaults[] = {
    {"UnknownSection", "[services]\n[sevices]\n", "$BAY:2: unknown section [sevices]"},
    {"SectionWithoutBracket", "[socket 0\n", "$BAY:1: section header without ']'"},
    {"SocketSectionWithoutNumber", "[socket]\n", "$BAY:1: unknown section [socket]"},
    {"SocketSectionNumberTooLarge", "[socket 65535]\n", "$BAY:1: unknown section [socket 65535]"},
    {"DuplicateSection", "[socket 0]\n; again\n[socket 0]\n",
     "$BAY:3: duplicate section [socket 0]"},
    {"KeyBeforeSection", "; comment\nsockets = 1\n",
     "$BAY:2: key 'sockets' before the first section"},
    {"LineWithoutEquals", "[services]\npresent\n", "$BAY:2: expected 'key = value' or '[section]'"},
    {"UnknownServicesKey", "[services]\nlevel = 0x0210\ncolor = red\n",
     "$BAY:3: unknown key 'color' in [services]"},
    {"UpperCaseKey", "[socket 0]\nCard = flash\n", "$BAY:2: unknown key 'Card' in [socket 0]"},
    {"SocketKeyInServices", "[services]\ncard = flash\n",
     "$BAY:2: unknown key 'card' in [services]"},
    {"DuplicateKey", "[socket 0]\nsize = 4K\nsize = 8K\n",
     "$BAY:3: duplicate key 'size' in [socket 0]"},
    {"BadSize", "[socket 0]\nsize = 4Q\n",
     "$BAY:2: bad value '4Q' for size: expected a size in bytes (a number, 0x hex, or a K or M "
     "suffix)"},
    {"SizeBeyond32Bits", "[socket 0]\nsize = 4096M\n",
     "$BAY:2: bad value '4096M' for size: expected a size in bytes (a number, 0x hex, or a K or M "
     "suffix)"},
    {"EmptyValue", "[socket 0]\nsize =\n",
     "$BAY:2: bad value '' for size: expected a size in bytes (a number, 0x hex, or a K or M "
     "suffix)"},
    {"BadSwitch", "[socket 0]\nwrite_protect = maybe\n",
     "$BAY:2: bad value 'maybe' for write_protect: expected yes or no"},
    {"BadCardKind", "[socket 0]\ncard = floppy\n",
     "$BAY:2: bad value 'floppy' for card: expected flash, sram, ata, other or empty"},
    {"BadDriveLetter", "[socket 0]\ndrive = EF\n",
     "$BAY:2: bad value 'EF' for drive: expected a drive letter A to Z"},
    {"PowerModeBeyondByte", "[socket 0]\npower_mode = 256\n",
     "$BAY:2: bad value '256' for power_mode: expected a number 0 to 255"},
    {"GeometryOfTwoFactors", "[socket 0]\ngeometry = 16 4\n",
     "$BAY:2: bad value '16 4' for geometry: expected three 16-bit numbers"},
    {"SocketsBeyond16Bits", "[services]\nsockets = 70000\n",
     "$BAY:2: bad value '70000' for sockets: expected a number of sockets, 0 to 65535"},
    {"UnknownClient", "[services]\nclients = TARNEX FLOPPY\n",
     "$BAY:2: bad value 'TARNEX FLOPPY' for clients: expected client names out of TARNEX, MIRVA, "
     "BRENNIK"},
    {"FailRequestWithSuccessCode", "[services]\nfail_request = A1=0\n",
     "$BAY:2: bad value 'A1=0' for fail_request: expected hex pairs subfunction=code such as "
     "A1=1E (subfunction 80 to FF, code not 0)"},
    {"FailRequestBelowPrivateRange", "[services]\nfail_request = 71=1E\n",
     "$BAY:2: bad value '71=1E' for fail_request: expected hex pairs subfunction=code such as "
     "A1=1E (subfunction 80 to FF, code not 0)"},
    {"SocketBeyondSockets", "[services]\nsockets = 1\n[socket 0]\n[socket 1]\n",
     "$BAY:4: [socket 1] is beyond sockets = 1"},
    {"NoSocketsButASection", "[services]\nsockets = 0\n[socket 0]\n",
     "$BAY:3: [socket 0] is beyond sockets = 0"},
    {"DriveLetterTwice", "[socket 0]\ndrive = E\n[socket 1]\nimage = b.img\ndrive = e\n",
     "$BAY:5: drive letter E is already given to [socket 0]"},
    {"ImageTwice", "[socket 0]\nimage = a.img\n[socket 1]\nimage = ./a.img\n",
     "$BAY:4: image '$DIR/./a.img' is already the image of [socket 0]"},
    {"BadBlockBeyondCard", "[socket 0]\nsize = 256K\nerase_block = 64K\nbad_blocks = 1 4\n",
     "$BAY:4: bad block 4 is beyond the 4 erase blocks of the card"},
    {"EraseFailureBeyondCard", "[socket 0]\nsize = 256K\nerase_block = 64K\nerase_fails_at = 4\n",
     "$BAY:4: erase block 4 is beyond the 4 erase blocks of the card"},
    {"MissingImageDirectory", "[socket 0]\nsize = 4K\nimage = nowhere/card.img\n",
     "$BAY:3: image directory '$DIR/nowhere' does not exist"},
    {"ImageOfOtherLength", "[socket 0]\nsize = 4K\n",
     "$BAY:1: image '$DIR/socket0.img' is 3 bytes long, not the card size 4096", "socket0.img",
     "100"},
    {"IdentifyDataOfOtherLength", "[socket 0]\nsize = 4K\ncard = ata\nidentify_data = ata.bin\n",
     "$BAY:4: identify_data '$DIR/ata.bin' holds 3 bytes, not 128", "ata.bin", "abc"},
    {"MissingIdentifyData", "[socket 0]\nsize = 4K\nidentify_data = none.bin\n",
     "$BAY:3: identify_data '$DIR/none.bin' cannot be read: No such file or directory"},
    {"MissingTraceDirectory", "[services]\ntrace = logs/calls.log\n",
     "$BAY:2: trace directory '$DIR/logs' does not exist"},
    {"MalformedStateFile", "[socket 0]\nsize = 4K\n",
     "$BAY.state:2: malformed state line 'power 0 = maybe'", "bay.ini.state",
     "; state\npower 0 = maybe\n"},
};

// Gives each fault a temporary directory of its own, so files left by one case cannot influence
// another.
class BayFileFault : public BayTest, public ::testing::WithParamInterface<FaultCase> {};

// Makes three different requests to the faulty bay. All must fail, but the fault may be printed
// only once.
TEST_P(BayFileFault, OneLineOnStandardErrorThenCardServicesAreAbsent) {
  const FaultCase& c = GetParam();
  // Must come before the first request, since that is when the loader looks at images, identify
  // data and the state file.
  if (c.otherFile) WriteFile(c.otherFile, c.otherText);
  UseBay(c.bay);

  // UseBay only selects the file; loading happens in the first request below. The capture must
  // therefore start before that request to catch the message.
  testing::internal::CaptureStderr();
  uint8_t info[17] = {};
  uint32_t zero = 0;
  uint32_t infoResult = DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, &zero, sizeof info, info);
  uint32_t handle = 0xFFFF;
  uint32_t clientResult = ZORPGethClient("TARNEX", &handle);
  uint8_t status[6] = {};
  uint32_t statusResult = DoCS(CS_GET_STATUS, nullptr, &zero, sizeof status, status);
  std::string err = testing::internal::GetCapturedStderr();

  // Exact equality after all three requests: a second report of the same fault would fail here.
  EXPECT_EQ(err, "cardbay: " + Substitute(c.expected, Path("bay.ini"), dir_) + "\n");
  EXPECT_NE(infoResult, 0u);
  EXPECT_NE(statusResult, 0u);
  EXPECT_NE(clientResult, 0u);
  EXPECT_NE(clientResult, 31u) << "a faulty bay is no missing client";
  // Still the preset value, so a failed client lookup leaves the caller's handle alone.
  EXPECT_EQ(handle, 0xFFFFu);
}

// Names each instance after its row instead of its index, so a failure shows which fault it was.
INSTANTIATE_TEST_SUITE_P(Table, BayFileFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BayTest, UnreadableBayFileIsNamedWithoutLine) {
  // Sets the variable directly because UseBay would create the file. With nothing read there is no
  // line to name, so the message goes from the path straight to the reason.
  setenv("CARDBAY", Path("missing.ini").c_str(), 1);
  Reload();
  testing::internal::CaptureStderr();
  uint8_t info[17] = {};
  EXPECT_NE(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cardbay: " + Path("missing.ini") + ": cannot be read: No such file or directory\n");
}

// A size as written in the bay file and the number of bytes it must mean.
struct SizeCase {
  const char* text;
  uint32_t bytes;
};

// Names the case in test listings.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.text;
}

// Runs the size table, each row with a fresh directory and so with a newly created image.
class BaySizes : public BayTest, public ::testing::WithParamInterface<SizeCase> {};

// Puts the same text into size and erase_block, so both keys are checked with each spelling. The
// size is seen twice: as the drive reports it and as the length of the image file that loading
// creates.
TEST_P(BaySizes, SizeTextGivesTheCardAndEraseBlockSize) {
  const SizeCase& c = GetParam();
  UseBay(std::string("[socket 0]\ndrive = E\nsize = ") + c.text + "\nerase_block = " + c.text +
         "\n");
  uint32_t size = 0, block = 0;
  // Preset to a nonzero value, so the check for 0 below proves that the call writes it.
  uint8_t flag = 7;
  ASSERT_EQ(ZORPGetFlashMediaParameters(DRIVE_E, &size, &block, &flag), 1u);
  EXPECT_EQ(size, c.bytes);
  EXPECT_EQ(block, c.bytes);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(std::filesystem::file_size(Path("socket0.img")), c.bytes);
}

// Suffixes work in either case and also after hex: 0x10K is 16 * 1024 = 16384. A size of 0 is
// valid and gives an empty image. Without a name function the instances are numbered, and PrintTo
// shows the text.
INSTANTIATE_TEST_SUITE_P(Table, BaySizes,
                         ::testing::Values(SizeCase{"4096", 4096}, SizeCase{"0x1000", 4096},
                                           SizeCase{"0X2000", 8192}, SizeCase{"8K", 8192},
                                           SizeCase{"8k", 8192}, SizeCase{"1M", 1048576},
                                           SizeCase{"0x10K", 16384}, SizeCase{"0", 0}));

// Mixes CRLF line ends, both comment signs, leading blanks and tabs, and a key without spaces
// around '='. If a carriage return or a trailing comment stayed in a value, the load would fail or
// the numbers below would differ.
TEST_F(BayTest, CommentsBlankLinesAndCarriageReturnsAreIgnored) {
  UseBay(
      "; a bay\r\n# another comment\r\n\r\n  [services]  ; trailing\r\n"
      "level = 0x0300 # BCD\r\n\t sockets=3\r\n[socket 2]\r\ndrive = g ; lower case\r\n"
      "size = 4K\r\n");
  uint8_t info[17] = {};
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  // The info fields are little-endian 16-bit words: the socket count at offset 4, the revision at
  // 6 and the level at 8.
  EXPECT_EQ(info[4] | (info[5] << 8), 3);
  EXPECT_EQ(info[8] | (info[9] << 8), 0x0300);
  EXPECT_EQ(ZORPDrive2Skt(7), 2u);  // G:
}

// Only the drive letter is given, because the media calls below need one to name the card. The
// socket count is derived: highest section 0 plus one gives 1.
TEST_F(BayTest, SocketSectionAloneTakesEveryDefault) {
  UseBay("[socket 0]\ndrive = E\n");
  uint8_t info[17] = {};
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  EXPECT_EQ(info[4] | (info[5] << 8), 1) << "sockets: one more than the highest section";
  EXPECT_EQ(info[6] | (info[7] << 8), 0x0210) << "revision";
  EXPECT_EQ(info[8] | (info[9] << 8), 0x0210) << "level";
  // Handle contains the check itself, so the loop fails for any client that is not present by
  // default.
  for (const char* client : {"TARNEX", "MIRVA", "BRENNIK"}) Handle(client);
  EXPECT_EQ(ZORPGetCardMediaType(DRIVE_E), 5u);
  uint32_t size = 0, block = 0;
  uint8_t flag = 1;
  ASSERT_EQ(ZORPGetFlashMediaParameters(DRIVE_E, &size, &block, &flag), 1u);
  EXPECT_EQ(size, 4u * 1024 * 1024);
  EXPECT_EQ(block, 64u * 1024);
  EXPECT_EQ(CardState(0), 0x0080) << "detected, not write protected";
  std::string image = ReadFile("socket0.img");
  ASSERT_EQ(image.size(), 4u * 1024 * 1024);
  // No byte other than 0xFF in the image, which is how an erased FLASH card reads.
  EXPECT_EQ(image.find_first_not_of('\xFF'), std::string::npos) << "created erased";
  EXPECT_FALSE(FileExists("bay.ini.state")) << "nothing changed yet";
}

// The kind decides how a new image is filled: sram, ata and other start as zeros, while flash
// starts as 0xFF. An existing image is used as it is, but must have the card's size, hence 1024
// bytes for size = 1K.
TEST_F(BayTest, ImagesAreCreatedByKindAndExistingOnesKept) {
  WriteFile("kept.img", std::string(1024, 'k'));
  UseBay(
      "[socket 0]\ncard = sram\nsize = 1K\n[socket 1]\ncard = ata\nsize = 1K\n"
      "[socket 2]\ncard = other\nsize = 1K\n[socket 3]\ncard = flash\nsize = 1K\n"
      "image = kept.img\nerase_block = 512\n[socket 4]\ncard = empty\n");
  // The images are created while the bay loads, so a request has to come before the files are
  // read.
  EXPECT_EQ(CardState(4), 0);  // loads the bay
  EXPECT_EQ(ReadFile("socket0.img"), std::string(1024, '\0'));
  EXPECT_EQ(ReadFile("socket1.img"), std::string(1024, '\0'));
  EXPECT_EQ(ReadFile("socket2.img"), std::string(1024, '\0'));
  EXPECT_EQ(ReadFile("kept.img"), std::string(1024, 'k'));
  EXPECT_FALSE(FileExists("socket4.img")) << "an empty socket has no memory";
}

// The image, the identify data and the trace are all looked up from bays/, where the bay file
// lies, not from the working directory. The cards directory is made first because a missing image
// directory is a fault.
TEST_F(BayTest, RelativePathsStartAtTheBayFile) {
  std::filesystem::create_directories(Path("bays/cards"));
  WriteFile("bays/ata.bin", std::string(128, '\x41'));
  UseBay(
      "[services]\ntrace = calls.log\n[socket 0]\ncard = ata\nsize = 2K\n"
      "image = cards/a.img\nidentify_data = ata.bin\n",
      "bays/bay.ini");
  EXPECT_EQ(CardState(0), 0x0080);
  EXPECT_TRUE(FileExists("bays/cards/a.img"));
  EXPECT_TRUE(FileExists("bays/calls.log"));
  // 12 bytes of header and 128 of identify data make 140, so offsets 12 and 139 are the first and
  // last data bytes.
  Packet identify(140, 0xAB);
  ASSERT_EQ(Send("TARNEX", identify), 0u);
  EXPECT_EQ(identify[12], 0x41);
  EXPECT_EQ(identify[139], 0x41);
}

// Covers all four words and shows that case does not matter. In the state word 0x80 means a card
// is detected and 0x01 that it is write protected; power does not appear there, so both sockets
// read 0x0081 and power is queried separately.
TEST_F(BayTest, SwitchesAcceptYesNoOnOff) {
  UseBay(
      "[socket 0]\nsize = 1K\nwrite_protect = YES\npower = off\n"
      "[socket 1]\nsize = 1K\nimage = b.img\nwrite_protect = on\npower = yes\n");
  EXPECT_EQ(CardState(0), 0x0081);
  EXPECT_EQ(CardState(1), 0x0081);
  // 9 is neither on nor off, so a query that wrote nothing could not pass.
  uint32_t mode = 9, power = 9, code = 25;
  ASSERT_EQ(ZORPQueryPower(0, &mode, &power, &code), 1u);
  EXPECT_EQ(power, 0u);
  ASSERT_EQ(ZORPQueryPower(1, &mode, &power, &code), 1u);
  EXPECT_EQ(power, 1u);
}

}  // namespace
}  // namespace baytest
