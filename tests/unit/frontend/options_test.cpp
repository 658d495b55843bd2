// The main pass over whole command lines: what lands in the settings record, and which
// error ends the run with which text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/filenames.h"
#include "parsefixture.h"

namespace {

// One command line and one settings field to look at afterwards. The field is read through a
// function because the table is built before any parsing has taken place.
struct FieldCase {
  std::vector<std::string> args;
  const char* field;
  std::function<uint32_t()> read;
  uint32_t expected;
};

// GoogleTest prints a parameter through this operator; without it a failing case would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  for (const std::string& a : c.args) out << a << ' ';
  return out << "-> " << c.field;
}

// Expands to two initializers, the field's name as text and a lambda that reads it when called.
// The cast lets 16-bit and 32-bit fields share one return type.
#define FIELD(name) #name, [] { return static_cast<uint32_t>(Settings.name); }

// ParseFixture also serves plain TEST_F cases, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FieldTest : public ParseFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTest, StoresTheValue) {
  const FieldCase& c = GetParam();
  ParseOutcome outcome = Parse(c.args);
  EXPECT_FALSE(outcome.ended) << outcome.output;
  // A valid command line must parse without printing anything.
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(c.read(), c.expected) << c.field;
}

// A drive is stored as 0x8000 plus the letter's place in the alphabet: c gives 0x8002 and z, the
// 25th counting from 0, gives 0x8019. Bit 15 thus tells drives from sockets, which is why socket
// numbers end at 0x7FFF. Where an option leaves out its second value, the one stored before stays:
// "/ES:1,3" then "/TL:2" keeps UnitLimit at 3, and "/PS:1,off" then "/PS:2" keeps PowerAction at
// 2.
INSTANTIATE_TEST_SUITE_P(
    Options, FieldTest,
    ::testing::Values(
        // Card targets: socket numbers, hexadecimal, one bare letter for a drive.
        FieldCase{{"/es=c"}, FIELD(EraseTarget), 0x8002},
        FieldCase{{"/ES:12"}, FIELD(EraseTarget), 12},
        FieldCase{{"/ES:0x10"}, FIELD(EraseTarget), 16},
        FieldCase{{"/ES:0X1f"}, FIELD(EraseTarget), 31},
        FieldCase{{"/ES:0x7FFF"}, FIELD(EraseTarget), 0x7FFF},
        FieldCase{{"/ES:32767"}, FIELD(EraseTarget), 0x7FFF},
        FieldCase{{"-es:a"}, FIELD(EraseTarget), 0x8000},
        FieldCase{{"/DD:z"}, FIELD(DirTarget), 0x8019},
        FieldCase{{"/CF:1"}, FIELD(CopyFromTarget), 1},
        FieldCase{{"/CC:D"}, FIELD(CopyToTarget), 0x8003},
        FieldCase{{"/CH:2"}, FIELD(CheckTarget), 2}, FieldCase{{"/FF:0"}, FIELD(FormatTarget), 0},
        FieldCase{{"/TL:3"}, FIELD(FtlTarget), 3},
        // A later occurrence overwrites the earlier one.
        FieldCase{{"/ES:1", "/ES:2"}, FIELD(EraseTarget), 2},
        // The unit limit m, shared by /ES and /TL.
        FieldCase{{"/ES:1,3"}, FIELD(UnitLimit), 3}, FieldCase{{"/ES:1,3"}, FIELD(EraseTarget), 1},
        FieldCase{{"/ES:1,3", "/TL:2"}, FIELD(UnitLimit), 3},
        FieldCase{{"/ES:1,3", "/TL:2"}, FIELD(FtlTarget), 2},
        FieldCase{{"/TL:e,0x10"}, FIELD(UnitLimit), 16},
        FieldCase{{"/TL:e,0x10"}, FIELD(FtlTarget), 0x8004},
        FieldCase{{"/ES:1,65535"}, FIELD(UnitLimit), 0xFFFF},
        FieldCase{{"/ES:1"}, FIELD(UnitLimit), 0xFFFF},
        // Socket-only numbers.
        FieldCase{{"/DI:3"}, FIELD(IdentifySocket), 3},
        FieldCase{{"/DI:0x7FFF"}, FIELD(IdentifySocket), 0x7FFF},
        FieldCase{{"/PS:32767"}, FIELD(PowerSocket), 0x7FFF},
        FieldCase{{"/FC:0"}, FIELD(ResetTarget), 0},
        // Raw transfer.
        FieldCase{{"/RS:1"}, FIELD(TransferTarget), 1},
        FieldCase{{"/RS:1"}, FIELD(ReadDirection), 1},
        FieldCase{{"/WS:e"}, FIELD(TransferTarget), 0x8004},
        FieldCase{{"/WS:e"}, FIELD(ReadDirection), 0},
        FieldCase{{"/A:4294967295"}, FIELD(CardAddress), 0xFFFFFFFF},
        FieldCase{{"/A:0x"}, FIELD(CardAddress), 0},
        FieldCase{{"/A=0x200"}, FIELD(CardAddress), 0x200},
        FieldCase{{"/L:0xFFFFFFFF"}, FIELD(TransferLength), 0xFFFFFFFF},
        FieldCase{{"/L:1000"}, FIELD(TransferLength), 1000},
        // Flags that take no value, and ignore one given anyway.
        FieldCase{{"/Y"}, FIELD(AssumeYes), 1}, FieldCase{{"/Y:x"}, FIELD(AssumeYes), 1},
        FieldCase{{"/SE"}, FIELD(SkipErase), 1}, FieldCase{{"/se=1"}, FIELD(SkipErase), 1},
        FieldCase{{"/UM"}, FIELD(Unmount), 1}, FieldCase{{"-um"}, FIELD(Unmount), 1},
        // ON / OFF values.
        FieldCase{{"/FL:off"}, FIELD(FtlSupport), 0}, FieldCase{{"/FL:On"}, FIELD(FtlSupport), 1},
        FieldCase{{"/VR:ON"}, FIELD(ReadVerify), 1},
        FieldCase{{"/VR:on", "/VR:OFF"}, FIELD(ReadVerify), 0},
        // Socket power: the action keeps its value unless a value follows the comma.
        FieldCase{{"/PS:1"}, FIELD(PowerSocket), 1}, FieldCase{{"/PS:1"}, FIELD(PowerAction), 3},
        FieldCase{{"/PS:1,off"}, FIELD(PowerAction), 2},
        FieldCase{{"/PS:1,on"}, FIELD(PowerAction), 1},
        FieldCase{{"/PS:0x2,OFF"}, FIELD(PowerSocket), 2},
        FieldCase{{"/PS:1,"}, FIELD(PowerAction), 3},
        FieldCase{{"/PS:1,off", "/PS:2"}, FIELD(PowerAction), 2},
        FieldCase{{"/PS:1,off", "/PS:2"}, FIELD(PowerSocket), 2},
        // Silent mode is settled by the pre-pass: each /E toggles it.
        FieldCase{{"/E"}, FIELD(SilentMode), 1}, FieldCase{{"/E", "/E"}, FIELD(SilentMode), 0},
        FieldCase{{"-e", "/Y", "/e"}, FIELD(SilentMode), 0},
        FieldCase{{"/Y", "/E"}, FIELD(SilentMode), 1},
        // /TB and /TP are accepted with or without a value and change nothing.
        FieldCase{{"/TB", "/TP:anything", "/ES:1"}, FIELD(EraseTarget), 1},
        FieldCase{{"/tp"}, FIELD(SilentMode), 0}));

TEST_F(ParseFixture, FlagsOutsideTheRecordAreSetOnlyByTheirOptions) {
  Parse({"/FL:off"});
  EXPECT_EQ(FtlSupportGiven, 1);
  // Checked before any /VR is parsed, to show that /FL does not raise the other option's flag.
  EXPECT_EQ(ReadVerifyGiven, 0);
  Parse({"/VR:off"});
  EXPECT_EQ(ReadVerifyGiven, 1);
  // An "off" stores 0 in ReadVerify yet raises ReadVerifyGiven, so the flag records that the
  // option appeared and not which value it had.
  EXPECT_EQ(Settings.ReadVerify, 0);
}

TEST_F(ParseFixture, NoArgumentsLeaveEverythingUnset) {
  ParseOutcome outcome = Parse({});
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.output, "");
  // 0xFFFF marks a target as not given. It cannot be mistaken for a real one, as sockets end at
  // 0x7FFF and drive Z is 0x8019. For UnitLimit it is also a value that can be typed, so
  // "/ES:1,65535" leaves the same limit as "/ES:1".
  const uint16_t unset[] = {Settings.EraseTarget,    Settings.IdentifySocket, Settings.ResetTarget,
                            Settings.TransferTarget, Settings.FtlTarget,      Settings.PowerSocket,
                            Settings.DirTarget,      Settings.CopyFromTarget, Settings.CopyToTarget,
                            Settings.CheckTarget,    Settings.FormatTarget,   Settings.UnitLimit};
  for (uint16_t value : unset) EXPECT_EQ(value, 0xFFFF);
  EXPECT_EQ(Settings.SilentMode, 0);
  EXPECT_EQ(Settings.DataFile[0], 0);
  EXPECT_EQ(Settings.TargetPath[0], 0);
  EXPECT_EQ(ReadVerifyGiven + FtlSupportGiven + Settings.Unmount + Settings.AssumeYes, 0);
}

TEST_F(ParseFixture, DriveLetterIsUpperCasedInTheArgument) {
  Parse({"/es=c"});
  // The parser changes the argument in place, so the strings it is given must be writable and may
  // differ afterwards from what was typed.
  EXPECT_EQ(texts_[1], "/es=C");
}

// Calls the pre-pass alone, without the main pass, to see which arguments it takes out. The list
// is built by hand because the test needs the shortened argv and argc themselves.
TEST_F(ParseFixture, PreScanRemovesSilentAndIgnoredOptions) {
  texts_ = {"tarnex", "/E", "/ES:1", "/TB", "/TP:x", "/E:1", "/Y"};
  // The pointers are collected only once texts_ is complete; changing the vector later could leave
  // them dangling.
  argv_.clear();
  for (std::string& text : texts_) argv_.push_back(text.data());
  argv_.push_back(nullptr);
  int argc = static_cast<int>(texts_.size());
  uint16_t silent = 0;
  // argc and silent are passed by reference: argc drops from 7 to 4, and the single /E turns
  // silent from 0 to 1.
  PreScanOptions(argc, argv_.data(), silent);
  ASSERT_EQ(argc, 4);
  EXPECT_STREQ(argv_[1], "/ES:1");
  // /E with a value is not the silent switch. It stays in the list, and the main pass then refuses
  // it with status 14.
  EXPECT_STREQ(argv_[2], "/E:1");
  EXPECT_STREQ(argv_[3], "/Y");
  // The terminating null moves down with the arguments, so argv still ends where argc says.
  EXPECT_EQ(argv_[4], nullptr);
  EXPECT_EQ(silent, 1);
}

// Text values are stored as typed; /DF takes its default extension.
struct TextCase {
  std::vector<std::string> args;
  const char* field;
  // Returns a pointer into the live settings record, so the text has to be compared before another
  // parse changes it.
  std::function<const char*()> read;
  // A std::string, since some expected texts are put together at run time from long runs of one
  // letter.
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  for (const std::string& a : c.args) out << a << ' ';
  return out << "-> " << c.field;
}

// Works like FIELD for character arrays: the cast turns the array into a pointer that is read as
// text up to its zero.
#define TEXT_FIELD(name) #name, [] { return static_cast<const char*>(Settings.name); }

// Used for /DF values alone; /FS and /CD texts are expected exactly as typed on every host.
std::string HostCase(std::string name) {
  if (host::FileNamesIgnoreCase()) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name;
}

class TextFieldTest : public ParseFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFieldTest, StoresTheText) {
  const TextCase& c = GetParam();
  ParseOutcome outcome = Parse(c.args);
  EXPECT_FALSE(outcome.ended) << outcome.output;
  EXPECT_EQ(std::string(c.read()), c.expected);
}

// The long values are the longest that fit. 19 characters pass for /FS and 267 for /CD, and
// ErrorTest shows one more being refused. For /DF the limit includes the extension: 251 + 4 is 255
// characters, whether ".BIN" is added or ".xyz" was typed.
INSTANTIATE_TEST_SUITE_P(
    Options, TextFieldTest,
    ::testing::Values(
        TextCase{{}, TEXT_FIELD(FileSystem), "FAT"},
        TextCase{{"/FS:NTFS"}, TEXT_FIELD(FileSystem), "NTFS"},
        TextCase{{"/FS:none"}, TEXT_FIELD(FileSystem), "none"},
        TextCase{{"/FS:" + std::string(19, 'F')}, TEXT_FIELD(FileSystem), std::string(19, 'F')},
        TextCase{{"/CD:\\docs"}, TEXT_FIELD(TargetPath), "\\docs"},
        TextCase{{"/CD=c:\\a b"}, TEXT_FIELD(TargetPath), "c:\\a b"},
        TextCase{{"/CD:" + std::string(267, 'p')}, TEXT_FIELD(TargetPath), std::string(267, 'p')},
        TextCase{{"/DF:data"}, TEXT_FIELD(DataFile), HostCase("data.BIN")},
        TextCase{{"/DF:d:\\old.dir\\x"}, TEXT_FIELD(DataFile), HostCase("d:\\old.dir\\x.BIN")},
        TextCase{{"/DF=card.img"}, TEXT_FIELD(DataFile), HostCase("card.img")},
        TextCase{{"/DF:" + std::string(251, 'n')},
                 TEXT_FIELD(DataFile),
                 HostCase(std::string(251, 'n') + ".BIN")},
        TextCase{{"/DF:" + std::string(251, 'n') + ".xyz"},
                 TEXT_FIELD(DataFile),
                 HostCase(std::string(251, 'n') + ".xyz")}));

// Every error ends the run with its status and prints its message, silent or not.
struct ErrorCase {
  std::vector<std::string> args;
  // 12 stands for a bad number, 13 for a bad ON or OFF value, 14 for a bad option and 21 for an
  // unknown private-flag index.
  int status;
  // Compared with the whole output, so anything printed besides the message fails the case.
  std::string output;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  for (const std::string& a : c.args) out << a << ' ';
  return out;
}

class ErrorTest : public ParseFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, EndsTheRunWithTheMessage) {
  const ErrorCase& c = GetParam();
  ParseOutcome outcome = Parse(c.args);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.output, c.output);
}

// Runs the same table again with /E in front. The pre-pass takes /E out, so status and text must
// match those of the run without it; silence does not cover errors.
TEST_P(ErrorTest, IsPrintedAlsoWhenSilent) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> args = {"/E"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ParseOutcome outcome = Parse(args);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.output, c.output);
}

// Status 14 mostly quotes the whole argument, 12 and 13 just the value. /ES splits at its first
// comma and quotes the faulty part, so "/ES:1,3,4" reports "3,4", while /PS quotes its full value,
// as in "65535,off". Several numbers would turn into valid ones if cut to the field's width:
// 4294967297 would become 1 in 32 bits, and 65537 would become 1 in 16. 0x8002 fits, but would
// read as drive C. For /DF, 252 characters plus ".BIN" make 256 and leave no room for the zero.
INSTANTIATE_TEST_SUITE_P(
    Options, ErrorTest,
    ::testing::Values(
        // Malformed options and unknown codes: the whole argument as typed.
        ErrorCase{{"/XYZ"}, 14, BadOption("/XYZ")}, ErrorCase{{"foo"}, 14, BadOption("foo")},
        ErrorCase{{"/"}, 14, BadOption("/")}, ErrorCase{{"-"}, 14, BadOption("-")},
        ErrorCase{{"/HELPME"}, 14, BadOption("/HELPME")}, ErrorCase{{"/Q"}, 14, BadOption("/Q")},
        ErrorCase{{"/Q:1"}, 14, BadOption("/Q:1")}, ErrorCase{{"/A!:1"}, 14, BadOption("/A!:1")},
        ErrorCase{{"ES:1"}, 14, BadOption("ES:1")}, ErrorCase{{"/E:1"}, 14, BadOption("/E:1")},
        // Values must be attached with ':' or '='.
        ErrorCase{{"/ES"}, 14, BadOption("/ES")}, ErrorCase{{"/ES", "1"}, 14, BadOption("/ES")},
        ErrorCase{{"/ES 1"}, 14, BadOption("/ES 1")}, ErrorCase{{"/DF"}, 14, BadOption("/DF")},
        ErrorCase{{"/A"}, 14, BadOption("/A")}, ErrorCase{{"/PF"}, 14, BadOption("/PF")},
        // Empty targets name nothing.
        ErrorCase{{"/ES:"}, 14, BadOption("")}, ErrorCase{{"/ES:,3"}, 14, BadOption("")},
        ErrorCase{{"/DD="}, 14, BadOption("")},
        // Numbers: the value text.
        ErrorCase{{"/ES:C:"}, 12, BadNumber("C:")}, ErrorCase{{"/ES:1,"}, 12, BadNumber("")},
        ErrorCase{{"/ES:1,3,4"}, 12, BadNumber("3,4")}, ErrorCase{{"/ES:1F"}, 12, BadNumber("1F")},
        ErrorCase{{"/DI:"}, 12, BadNumber("")}, ErrorCase{{"/DI:c"}, 12, BadNumber("c")},
        ErrorCase{{"/FC:-1"}, 12, BadNumber("-1")}, ErrorCase{{"/A:0x1G"}, 12, BadNumber("0x1G")},
        ErrorCase{{"/L:1,2"}, 12, BadNumber("1,2")}, ErrorCase{{"/PS:1x"}, 12, BadNumber("1x")},
        ErrorCase{{"/PS:,on"}, 12, BadNumber(",on")}, ErrorCase{{"/PF:x"}, 12, BadNumber("x")},
        // Numbers that do not fit their field are refused, never wrapped.
        ErrorCase{{"/A:4294967296"}, 12, BadNumber("4294967296")},
        ErrorCase{{"/A:0x100000000"}, 12, BadNumber("0x100000000")},
        ErrorCase{{"/L:99999999999"}, 12, BadNumber("99999999999")},
        ErrorCase{{"/ES:32768"}, 12, BadNumber("32768")},
        ErrorCase{{"/ES:0x8002"}, 12, BadNumber("0x8002")},
        ErrorCase{{"/RS:65535"}, 12, BadNumber("65535")},
        ErrorCase{{"/DD:4294967297"}, 12, BadNumber("4294967297")},
        ErrorCase{{"/TL:1,65536"}, 12, BadNumber("65536")},
        ErrorCase{{"/DI:65536"}, 12, BadNumber("65536")},
        ErrorCase{{"/DI:0x8000"}, 12, BadNumber("0x8000")},
        ErrorCase{{"/DI:65535"}, 12, BadNumber("65535")},
        ErrorCase{{"/FC:32768"}, 12, BadNumber("32768")},
        ErrorCase{{"/PS:65535,off"}, 12, BadNumber("65535,off")},
        ErrorCase{{"/FC:0x10000"}, 12, BadNumber("0x10000")},
        ErrorCase{{"/PS:65537,on"}, 12, BadNumber("65537,on")},
        ErrorCase{{"/PF:65536"}, 12, BadNumber("65536")},
        // ON / OFF.
        ErrorCase{{"/PS:1,maybe"}, 13, BadOnOff("maybe")}, ErrorCase{{"/FL:1"}, 13, BadOnOff("1")},
        ErrorCase{{"/VR:onn"}, 13, BadOnOff("onn")}, ErrorCase{{"/VR:"}, 13, BadOnOff("")},
        // Options that may be given once.
        ErrorCase{{"/RS:1", "/WS:1"}, 14, BadOption("/WS:1")},
        ErrorCase{{"/WS:1", "/RS:2"}, 14, BadOption("/RS:2")},
        ErrorCase{{"/RS:1", "/RS:1"}, 14, BadOption("/RS:1")},
        ErrorCase{{"/DF:a", "/DF:b"}, 14, BadOption("/DF:b")},
        // Texts longer than their field.
        ErrorCase{{"/FS:" + std::string(20, 'F')}, 14, BadOption("/FS:" + std::string(20, 'F'))},
        ErrorCase{{"/CD:" + std::string(268, 'p')}, 14, BadOption("/CD:" + std::string(268, 'p'))},
        ErrorCase{{"/DF:" + std::string(252, 'n')}, 14, BadOption("/DF:" + std::string(252, 'n'))},
        ErrorCase{{"/DF:" + std::string(256, 'n') + ".a"},
                  14,
                  BadOption("/DF:" + std::string(256, 'n') + ".a")},
        // The first error wins; later arguments are not examined.
        ErrorCase{{"/XYZ", "/H"}, 14, BadOption("/XYZ")},
        ErrorCase{{"/ES:x1", "/FL:maybe"}, 12, BadNumber("x1")},
        ErrorCase{{"/FL:maybe", "/ES:x1"}, 13, BadOnOff("maybe")},
        // The private-flag index is checked before any client is asked.
        ErrorCase{{"/PF:5"}, 21, "\nERROR:\a   Unrecognized internal flag index: '5'\n"}));

// Options are stored as they are reached and not undone on an error: /ES:1 remains, while /DI:2
// after the bad argument is never seen. After a failed parse the record is therefore partly
// filled.
TEST_F(ParseFixture, ErrorStopsBeforeLaterArgumentsAreStored) {
  Parse({"/ES:1", "/XYZ", "/DI:2"});
  EXPECT_EQ(Settings.EraseTarget, 1);
  EXPECT_EQ(Settings.IdentifySocket, 0xFFFF);
}

// Help ends the run with status 0 when the parser reaches it.
struct HelpCase {
  std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& out, const HelpCase& c) {
  for (const std::string& a : c.args) out << a << ' ';
  return out;
}

class HelpTest : public ParseFixture, public ::testing::WithParamInterface<HelpCase> {};

// The output must equal the usage text exactly, so an error message from a later argument would
// fail the case too.
TEST_P(HelpTest, PrintsTheUsageTextAndEnds) {
  const std::string usage = UsageText();
  ParseOutcome outcome = Parse(GetParam().args);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, usage);
}

// /E comes last here and still silences the help before it, because the pre-pass goes through the
// whole command line before the main pass starts.
TEST_P(HelpTest, PrintsNothingWhenSilent) {
  std::vector<std::string> args = GetParam().args;
  args.push_back("/E");
  ParseOutcome outcome = Parse(args);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "");
}

// Help may be cut to any of its leading parts, in either case, with '/', '-' or no prefix; a
// longer word such as "/HELPME" is refused with status 14. A value after it is ignored. The last
// two cases hold faulty arguments behind the help option, which must not be reached.
INSTANTIATE_TEST_SUITE_P(Options, HelpTest,
                         ::testing::Values(HelpCase{{"/H"}}, HelpCase{{"/?"}}, HelpCase{{"-?"}},
                                           HelpCase{{"?"}}, HelpCase{{"help"}}, HelpCase{{"HeLp"}},
                                           HelpCase{{"/hel"}}, HelpCase{{"-HE"}}, HelpCase{{"h"}},
                                           HelpCase{{"/H:x"}}, HelpCase{{"/H", "/XYZ"}},
                                           HelpCase{{"/ES:1", "/H", "/ES:C:"}}));

TEST_F(ParseFixture, ExtendedHelpPrintsTheFlagNumbersAndEnds) {
  // /XYZ would end the run with status 14 if parsing went on after /UH.
  ParseOutcome outcome = Parse({"/UH", "/XYZ"});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  // Flags 0 to 4 are the ones listed; the error table shows index 5 being refused with status 21.
  for (int flag = 0; flag <= 4; ++flag) {
    // The spaces are part of the check, so a row whose columns have shifted is not found.
    std::string row =
        "                         " + std::string(" ") + std::to_string(flag) + "    BRENNIK    ";
    EXPECT_NE(outcome.output.find(row), std::string::npos) << "flag " << flag;
  }
  // A percent sign left in the output would point to a format placeholder that was printed and not
  // filled in.
  EXPECT_EQ(outcome.output.find('%'), std::string::npos);
}

// As with plain help, /E suppresses the text but the run still ends with status 0.
TEST_F(ParseFixture, ExtendedHelpPrintsNothingWhenSilent) {
  ParseOutcome outcome = Parse({"/E", "/UH"});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "");
}

}  // namespace
