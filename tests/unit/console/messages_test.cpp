// The message table and the three reporting routines: labels, bell, hint line, silent
// mode, and which codes end the run.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/messages.h"
#include "endstatus.h"
#include "scriptedconsole.h"

namespace {

// Nine blanks, the width of both "ERROR:   " and "WARNING: ", put the hint under the message text.
const std::string HINT = "         Type TARNEX /? for help\r\n";

// With 65 texts the last valid number is 0x40, so 0x41 is the first to give null.
TEST(MessageTable, HoldsSixtyFiveTexts) {
  EXPECT_EQ(MESSAGE_COUNT, 65u);
  for (uint32_t number = 0; number < MESSAGE_COUNT; ++number)
    EXPECT_NE(MessageText(number), nullptr) << "message " << number;
  EXPECT_EQ(MessageText(0x41), nullptr);
  EXPECT_EQ(MessageText(0xFFFFFF), nullptr);
}

// The texts are compared as stored, with their format fields and bare line feeds. Continuation
// lines that begin with nine blanks line up behind the label.
TEST(MessageTable, TextsAreExact) {
  struct {
    uint32_t number;
    const char* text;
  } const cases[] = {
      {0x00, "Socket Services not loaded\n"},
      {0x02, "Numerous scaning by Read Verify command during formating is %s.\n"},
      {0x0E, "Unrecognized option '%s'\n"},
      {0x17, "Unable to register as Card Services Client\n       Return Code %04X"},
      {0x1C, "CS return error code: %04Xh\n%s\n"},
      {0x20, "Card in the socket %d in used by another procces.\n"},
      {0x29, "Operation aborted by user.\n"},
      {0x31, "The card offset for transfer is larger as the card size.\n"},
      {0x37,
       "Card in the socket %d contains not enough erase blocks.\n"
       "         FTL format cannot be performed on cards with less than 2 erase blocks\n"},
      {0x3E,
       "TARNEX could not lock the specified volume. Please make sure that all\n"
       "         other programs accessing this device are terminated and all explorer\n"
       "         windows are closed.\n"},
      {0x3F, "TARNEX could not unmount the drive '%c:'.\n"},
      {0x40,
       "TARNEX was not configured to create drive letters\n"
       "'on-the-fly'. You can't modify drive letter preferences\n"},
  };
  for (const auto& c : cases) EXPECT_STREQ(MessageText(c.number), c.text) << c.number;
}

class Messages : public ::testing::Test {
 protected:
  ScriptedConsole out;
  ConsoleFixtureGuard guard{out};
};

// Line feeds in the stored text reach the console as CR LF.
TEST_F(Messages, InformationalMessageHasAnEmptyLineAndNoLabel) {
  ShowMessage(0x09, {2});
  EXPECT_EQ(out.Raw(), "\r\nCard in the socket 2 was erased.\r\n");
}

// ShowMessage only reports: even a fatal code returns to the caller.
TEST_F(Messages, FatalCodeThroughShowMessagePrintsTheLabelAndGoesOn) {
  EXPECT_EQ(EndStatusOf([] { ShowMessage(MSG_FATAL | 0x1D, {2}); }), RETURNED);
  EXPECT_EQ(out.Raw(), "\r\nERROR:   No card in the socket 2\r\n");
}

TEST_F(Messages, BellComesAfterTheText) {
  ShowMessage(MSG_FATAL | 0x29, {}, true);
  EXPECT_EQ(out.Raw(), "\r\nERROR:   Operation aborted by user.\r\n\a");
}

// MSG_PLAIN wins over the class as far as the layout goes, so no label appears despite MSG_FATAL.
TEST_F(Messages, PlainCodeHasNeitherEmptyLineNorLabel) {
  ShowMessage(MSG_PLAIN | MSG_FATAL | 0x09, {7});
  EXPECT_EQ(out.Raw(), "Card in the socket 7 was erased.\r\n");
}

// Sign extension would show -1 instead of 65535.
TEST_F(Messages, SixteenBitArgumentsAreWidenedWithZeros) {
  ShowMessage(MSG_FATAL | 0x13, {uint16_t{0xFFFF}});
  EXPECT_EQ(out.Raw(), "\r\nERROR:   Socket number 65535 is invalid\r\n");
}

// The text is "%04Xh\n%s\n", so passing "\n" as the string gives three line ends in a row. The
// status 28 is the message number 0x1C.
TEST_F(Messages, GenericCardServicesFailure) {
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_FATAL | 0x1C, {0x1E, "\n"}); }), 28);
  EXPECT_EQ(out.Raw(), "\r\nERROR:   CS return error code: 001Eh\r\n\r\n\r\n");
}

// The bell and the usage hint are suppressed along with the text, but the end status stays the
// same.
TEST_F(Messages, SilentModeSilencesShowMessageButNotTheEndOfTheRun) {
  out.silent = true;
  ShowMessage(0x09, {1}, true);
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_FATAL | 0x29); }), 41);
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_USAGE | 0x0E, {"/X"}); }), 14);
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(Messages, UsageErrorGetsTheHintLine) {
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_USAGE | 0x0E, {"/X"}); }), 14);
  EXPECT_EQ(out.Raw(), "\r\nERROR:   Unrecognized option '/X'\r\n" + HINT);
}

// A code without class bits is labelled as a warning by AlertMessage, while ShowMessage prints it
// without a label.
TEST_F(Messages, AlertWarningPrintsEvenWhenSilentAndGoesOn) {
  out.silent = true;
  EXPECT_EQ(EndStatusOf([] { AlertMessage(0); }), RETURNED);
  EXPECT_EQ(out.Raw(), "\r\nWARNING: Socket Services not loaded\r\n");
}

// Here the bell sits between "ERROR:" and its blanks rather than after the text. The hint follows
// the usage error but not the fatal one.
TEST_F(Messages, AlertErrorHasTheBellInItsLabel) {
  out.silent = true;
  EXPECT_EQ(EndStatusOf([] { AlertMessage(MSG_USAGE | 0x0C, {"1x"}); }), 12);
  EXPECT_EQ(out.Raw(), "\r\nERROR:\a   Unrecognized numeric value '1x'\r\n" + HINT);
  out.Clear();
  EXPECT_EQ(EndStatusOf([] { AlertMessage(MSG_FATAL | 0x16); }), 22);
  EXPECT_EQ(out.Raw(),
            "\r\nERROR:\a   Incorrect version of Card Services or Card Services"
            " not installed.\r\n");
}

TEST_F(Messages, PlainAlertHasNoLabel) {
  AlertMessage(MSG_PLAIN | 0x03, {"ON"});
  EXPECT_EQ(out.Raw(), "FTL support ON.\r\n");
}

// The class alone decides whether the run ends; MSG_PLAIN changes nothing about that, as the row
// ending with 42 shows. Both stopping routines must agree on every row, and ShowMessage must
// return for all of them.
TEST_F(Messages, ErrorClassesEndTheRunWithTheMessageNumber) {
  struct {
    MessageCode code;
    int status;  // -1: the run goes on
  } const cases[] = {
      {0x09, -1},
      {MSG_PLAIN | 0x0B, -1},
      {MSG_USAGE | 0x0C, 12},
      {MSG_USAGE | 0x0D, 13},
      {MSG_FATAL | 0x29, 41},
      {MSG_FATAL | 0x3F, 63},
      {MSG_FATAL | MSG_PLAIN | 0x2A, 42},
      {MSG_FATAL | 0x11, 17},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndStatusOf([&] { ShowMessageAndStop(c.code, {"x"}); }), c.status) << c.code;
    EXPECT_EQ(EndStatusOf([&] { AlertMessage(c.code, {"x"}); }), c.status) << c.code;
    EXPECT_EQ(EndStatusOf([&] { ShowMessage(c.code, {"x"}); }), -1) << c.code;
  }
}

// At namespace scope because the registered lambda captures nothing and still has to record what
// it saw.
int releasesSeen = 0;
std::string shownAtRelease;

TEST_F(Messages, EndRunCallsTheRegisteredReleaseFirstAndOnlyWhenTheRunEnds) {
  releasesSeen = 0;
  OnRunEnd([] {
    ++releasesSeen;
    // The cast holds because the fixture's guard has made a ScriptedConsole the current output.
    // Keeping the text shows that the message is printed before the release runs.
    shownAtRelease = static_cast<ScriptedConsole*>(Output)->Raw();
  });
  ShowMessage(MSG_FATAL | 0x23);
  AlertMessage(0);
  // A fatal code through ShowMessage and a warning through AlertMessage both return, so nothing
  // has been released yet.
  EXPECT_EQ(releasesSeen, 0);
  out.Clear();
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_FATAL | 0x29); }), 41);
  EXPECT_EQ(releasesSeen, 1);
  EXPECT_EQ(shownAtRelease, "\r\nERROR:   Operation aborted by user.\r\n");
  // The release stays registered after the first end and runs for a plain EndRun with status 0
  // too.
  EXPECT_EQ(EndStatusOf([] { EndRun(0); }), 0);
  EXPECT_EQ(releasesSeen, 2);
}

// The class bits lie above the low 16, so a message code can be passed as it is: MSG_FATAL | 0x2A
// ends with 42. Nothing is printed.
TEST_F(Messages, EndRunAlwaysEndsWithTheLowSixteenBits) {
  EXPECT_EQ(EndStatusOf([] { EndRun(0); }), 0);
  EXPECT_EQ(EndStatusOf([] { EndRun(MSG_FATAL | 0x2A); }), 42);
  EXPECT_EQ(EndStatusOf([] { EndRun(0x00123456); }), 0x3456);
  EXPECT_EQ(out.Raw(), "");
}

// A missing text does not keep a fatal code from ending the run. Only the label appears, without a
// line end, as that belongs to the text.
TEST_F(Messages, NumberBeyondTheTablePrintsOnlyTheLabel) {
  EXPECT_EQ(EndStatusOf([] { ShowMessageAndStop(MSG_FATAL | 0x41); }), 0x41);
  EXPECT_EQ(out.Raw(), "\r\nERROR:   ");
}

}  // namespace
