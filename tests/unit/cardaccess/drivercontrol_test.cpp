// The driver control commands: read verify, FTL support, unmount, socket power and the
// private flags of the FLASH client.
#include "cardaccess/drivercontrol.h"

#include "cardbayfixture.h"

namespace {

// Runs the driver control commands on simulated bays and compares their messages and exit
// statuses. Tests that need a particular bay describe it with UseBay, and refusals are provoked by
// settings such as fail_request, power_fails and unmount_fails. NextRun separates two program runs
// on the same bay, which shows whether a switched flag, power state or unmount outlasts the run
// that made it. Commands expected to end the run go through EndStatusOf. Small helpers build the
// message texts that several tests share.
const std::string HINT = "         Type TARNEX /? for help\n";

class DriverControl : public CardBayTest {};

TEST_F(DriverControl, PrivateFlagNames) {
  // The position in this list is the flag's index, which the tables below use as a bare number.
  const char* names[] = {"FTLUseVBM", "FTLFullErrorChecking", "FLASHWriteFullVerify",
                         "FLASHWriteCommandsViaASM", "FTLCheckStructures"};
  for (uint16_t index = 0; index < 5; ++index) EXPECT_STREQ(PrivateFlagName(index), names[index]);
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(DriverControl, UnknownFlagIndexIsAlertedEvenWhenSilent) {
  for (const uint16_t silent : {0, 1}) {
    // 5 is the first index past the end. 0x100 would turn into the valid index 0 if it were cut to
    // eight bits.
    for (const uint16_t index : {5, 0x100, 0xFFFF}) {
      SilentRun(silent != 0);
      out.Clear();
      EXPECT_EQ(EndStatusOf([&] { PrivateFlagName(index); }), 21);
      EXPECT_EQ(out.Text(),
                "\nERROR:\a   Unrecognized internal flag index: '" + std::to_string(index) + "'\n");
      out.Clear();
      // The value "on" is a good one, so the bad index alone must end the command, with the same
      // alert.
      EXPECT_EQ(EndStatusOf([&] { PrivateFlagCommand(index, "on"); }), 21);
      EXPECT_EQ(out.Text(),
                "\nERROR:\a   Unrecognized internal flag index: '" + std::to_string(index) + "'\n");
    }
  }
}

TEST_F(DriverControl, FlagIndexIsCheckedBeforeTheClient) {
  UseBay("[services]\nclients = TARNEX MIRVA\n");
  // Both the index and the client are wrong here, and status 21 instead of 17 shows that the index
  // is checked first. Index 4 below is valid and gets as far as the missing BRENNIK.
  EXPECT_EQ(EndStatusOf([] { PrivateFlagCommand(5, nullptr); }), 21);
  out.Clear();
  EXPECT_EQ(EndStatusOf([] { PrivateFlagCommand(4, nullptr); }), 17);
  EXPECT_EQ(out.Text(), "\nERROR:   BRENNIK is not installed.\n");
}

// The one line printed both after a flag is set and when it is queried, so a single expected text
// serves both.
std::string FlagState(const char* name, const char* state) {
  return std::string("\nState of flag '") + name + "' is '" + state + "'\n";
}

TEST_F(DriverControl, QueriedFlagsShowTheirDefaults) {
  const struct {
    uint16_t index;
    // Null and an empty text both ask for the state instead of setting it.
    const char* valueText;
    std::string shown;
  } table[] = {
      {0, nullptr, FlagState("FTLUseVBM", "ON")},
      {1, "", FlagState("FTLFullErrorChecking", "OFF")},
      {2, nullptr, FlagState("FLASHWriteFullVerify", "OFF")},
      {3, "", FlagState("FLASHWriteCommandsViaASM", "ON")},
      {4, nullptr, FlagState("FTLCheckStructures", "OFF")},
  };
  for (const auto& row : table) {
    out.Clear();
    PrivateFlagCommand(row.index, row.valueText);
    EXPECT_EQ(out.Text(), row.shown);
  }
}

// Each row sets the opposite of the flag's default, so a value lost between the runs cannot pass
// for a kept one. The mixed spellings show that case does not matter.
TEST_F(DriverControl, FlagSetInOneRunIsQueriedInTheNext) {
  const struct {
    uint16_t index;
    const char* valueText;
    std::string shown;
  } table[] = {
      {0, "off", FlagState("FTLUseVBM", "OFF")},
      {2, "ON", FlagState("FLASHWriteFullVerify", "ON")},
      {4, "On", FlagState("FTLCheckStructures", "ON")},
      {3, "oFF", FlagState("FLASHWriteCommandsViaASM", "OFF")},
  };
  for (const auto& row : table) {
    out.Clear();
    PrivateFlagCommand(row.index, row.valueText);
    EXPECT_EQ(out.Text(), row.shown);
    // The new run starts with empty output, so the comparison below sees the query's answer alone.
    NextRun();
    PrivateFlagCommand(row.index, nullptr);
    EXPECT_EQ(out.Text(), row.shown);
  }
}

TEST_F(DriverControl, FlagValueThatIsNeitherOnNorOff) {
  // A bad value is alerted even in a silent run, together with the help hint.
  SilentRun(true);
  EXPECT_EQ(EndStatusOf([] { PrivateFlagCommand(1, "maybe"); }), 13);
  EXPECT_EQ(out.Text(), "\nERROR:\a   Unrecognized boolean parameter 'maybe'\n" + HINT);
}

TEST_F(DriverControl, RefusedFlagRequests) {
  const struct {
    // The setting reads subfunction=error code, both in hexadecimal: "C1=14" makes the set request
    // fail with code 0x14.
    const char* failRequest;
    // The value decides which request is sent: "on" or "off" sends the set request C1, null or an
    // empty text the query C2. A row must therefore name the request that its value leads to.
    const char* valueText;
    int status;
    const char* shown;
  } table[] = {
      {"C1=14", "on", 29, "No card in the socket 65535\n"},
      {"C1=0B", "off", 19, "Socket number 65535 is invalid\n"},
      {"C2=19", nullptr, 28, "CS return error code: 0019h\n\n\n"},
      {"C2=1E", "", 32, "Card in the socket 65535 in used by another procces.\n"},
  };
  for (const auto& row : table) {
    UseBay(std::string("[services]\nfail_request = ") + row.failRequest + "\n");
    out.Clear();
    // Flag requests concern no particular socket, so the messages show 65535, the number of
    // NO_SOCKET.
    EXPECT_EQ(EndStatusOf([&] { PrivateFlagCommand(2, row.valueText); }), row.status);
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown);
  }
}

TEST_F(DriverControl, SilentFlagCommandPrintsNothing) {
  SilentRun(true);
  PrivateFlagCommand(0, "off");
  PrivateFlagCommand(0, nullptr);
  EXPECT_EQ(out.Raw(), "");
}

// The common start of both messages; the test adds "enable." or "disable.".
const std::string READ_VERIFY = "\nNumerous scaning by Read Verify command during formating is ";

TEST_F(DriverControl, ReadVerifyAndFtlSupport) {
  ReadVerifyCommand(1);
  ReadVerifyCommand(0);
  FtlSupportCommand(1);
  FtlSupportCommand(0);
  // Output is not cleared between the four calls, so this also fixes their order and the blank
  // lines between them.
  EXPECT_EQ(out.Text(), READ_VERIFY + "enable.\n" + READ_VERIFY + "disable.\n" +
                            "\nFTL support ON.\n\nFTL support OFF.\n");
}

TEST_F(DriverControl, RefusedReadVerifyAndFtlSupport) {
  const struct {
    // This text lands in the [services] section, so it may hold settings of that section and must
    // end with a newline.
    const char* bayExtra;
    // Both commands take one 16-bit switch, so one table can drive them. They depend on different
    // clients: read verify needs MIRVA, FTL support needs BRENNIK.
    void (*command)(uint16_t);
    int status;
    const char* shown;
  } table[] = {
      {"fail_request = B1=14\n", ReadVerifyCommand, 29, "No card in the socket 65535\n"},
      {"fail_request = B1=1C\n", ReadVerifyCommand, 19, "Socket number 65535 is invalid\n"},
      {"fail_request = B1=21\n", ReadVerifyCommand, 28,
       "CS return error code: 0021h\nCan't change number of retries for Read Verify "
       "command\n\n"},
      {"fail_request = BA=21\n", FtlSupportCommand, 28, "CS return error code: 0021h\n\n\n"},
      {"fail_request = BA=15\n", FtlSupportCommand, 31,
       "This function is not supported for the card in the socket 65535\n"},
      {"clients = TARNEX BRENNIK\n", ReadVerifyCommand, 17, "MIRVA is not installed.\n"},
      {"clients = TARNEX MIRVA\n", FtlSupportCommand, 17, "BRENNIK is not installed.\n"},
  };
  for (const auto& row : table) {
    UseBay(std::string("[services]\n") + row.bayExtra);
    out.Clear();
    EXPECT_EQ(EndStatusOf([&] { row.command(1); }), row.status) << row.bayExtra;
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown) << row.bayExtra;
  }
}

// A mode without a name is passed as an empty text and leaves the quotes empty.
std::string PowerState(int socket, const char* state, const char* mode) {
  return "\nThe power on the socket " + std::to_string(socket) + " is " + state +
         ". Card is in the '" + mode + "' mode.\n";
}

TEST_F(DriverControl, SocketPower) {
  const struct {
    const char* power;
    const char* mode;
    // 1 switches the power on, 2 switches it off, and 3 just asks. The state shown is the one
    // after the action: a socket configured "off" shows ON after 1 and OFF after 3. The mode is
    // not changed by switching, and numbers from 4 up have no name.
    uint8_t action;
    std::string shown;
  } table[] = {
      {"on", "0", 3, PowerState(0, "ON", "Active")},
      {"off", "1", 3, PowerState(0, "OFF", "Idle")},
      {"on", "2", 3, PowerState(0, "ON", "StandBy")},
      {"on", "3", 3, PowerState(0, "ON", "Sleep")},
      {"on", "4", 3, PowerState(0, "ON", "")},
      {"on", "7", 3, PowerState(0, "ON", "")},
      {"on", "255", 3, PowerState(0, "ON", "")},
      {"off", "0", 1, PowerState(0, "ON", "Active")},
      {"on", "0", 1, PowerState(0, "ON", "Active")},
      {"on", "3", 2, PowerState(0, "OFF", "Sleep")},
      {"off", "3", 2, PowerState(0, "OFF", "Sleep")},
  };
  for (const auto& row : table) {
    UseBay(std::string("[services]\n") + SocketSection(0, "flash",
                                                       std::string("power = ") + row.power +
                                                           "\npower_mode = " + row.mode + "\n"));
    out.Clear();
    SocketPowerCommand(0, row.action);
    // The plus sign turns the 8-bit action into an int, so a failure prints it as a number and not
    // as a character.
    EXPECT_EQ(out.Text(), row.shown) << row.power << " " << row.mode << " " << +row.action;
  }
}

TEST_F(DriverControl, SwitchedPowerStaysForTheNextRun) {
  UseBay("[services]\nsockets = 2\n" + SocketSection(1, "sram", "power = on\n"));
  SocketPowerCommand(1, 2);
  // Starting a new run drops the report of the switch itself, so the text checked next comes from
  // the query and shows the stored state.
  NextRun();
  SocketPowerCommand(1, 3);
  EXPECT_EQ(out.Text(), PowerState(1, "OFF", "Active"));
  NextRun();
  SocketPowerCommand(1, 1);
  NextRun();
  SocketPowerCommand(1, 3);
  EXPECT_EQ(out.Text(), PowerState(1, "ON", "Active"));
}

TEST_F(DriverControl, SocketPowerFailures) {
  const struct {
    // These settings go to socket 0. With one socket in the bay, socket 3 is out of range.
    const char* socket0Extra;
    uint16_t socket;
    // The action decides how a failure is reported. On the invalid socket 3 the query (3) gives
    // the precise message and status 19, while switching off (2) gives the general failure and
    // status 24.
    uint8_t action;
    int status;
    const char* shown;
  } table[] = {
      {"power_fails = yes\n", 0, 1, 24, "TARNEX detected general failure\n"},
      {"power_fails = yes\n", 0, 2, 24, "TARNEX detected general failure\n"},
      {"", 3, 3, 19, "Socket number 3 is invalid\n"},
      {"", 3, 2, 24, "TARNEX detected general failure\n"},
  };
  for (const auto& row : table) {
    UseBay("[services]\nsockets = 1\n" + SocketSection(0, "flash", row.socket0Extra));
    out.Clear();
    EXPECT_EQ(EndStatusOf([&] { SocketPowerCommand(row.socket, row.action); }), row.status)
        << row.socket0Extra;
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown) << row.socket0Extra;
  }
}

TEST_F(DriverControl, PowerQueryThatLeavesNoReturnCode) {
  // Without Card Services the query fails without a code: the preset one is reported.
  UseBay("[services]\npresent = no\n");
  // The preset code 0x19 has no message of its own, so the run ends with 28, and the code line is
  // followed by a single blank line, as for an empty caller text.
  EXPECT_EQ(EndStatusOf([] { SocketPowerCommand(0, 3); }), 28);
  EXPECT_EQ(out.Text(), "\nERROR:   CS return error code: 0019h\n\n");
}

TEST_F(DriverControl, QueryOfPowerAloneDoesNotSwitchIt) {
  // With power_fails set, switching on or off ends the run with 24, so a query that comes back has
  // not tried to switch.
  UseBay("[services]\n" + SocketSection(0, "flash", "power = off\npower_fails = yes\n"));
  SocketPowerCommand(0, 3);
  EXPECT_EQ(out.Text(), PowerState(0, "OFF", "Active"));
}

// Volumes on D, E and F and one empty socket. The extra settings go to E, the middle volume, so a
// fault there leaves one volume before it and one after it.
std::string ThreeDrives(const std::string& socket1Extra = "") {
  return "[services]\nsockets = 4\n" + SocketSection(0, "flash", "drive = D\n") +
         SocketSection(1, "sram", "drive = E\n" + socket1Extra) +
         SocketSection(2, "ata", "drive = F\n") + SocketSection(3, "empty");
}

TEST_F(DriverControl, UnmountEveryVolumeOnce) {
  UseBay(ThreeDrives());
  UnmountAllCommand(Context());
  EXPECT_EQ(out.Text(),
            "The drive 'D' was unmount.\nThe drive 'E' was unmount.\nThe drive 'F' was unmount.\n");
  // The unmounts outlast the run, so the second command finds no volume left and prints nothing.
  NextRun();
  UnmountAllCommand(Context());
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(DriverControl, UnmountStopsAtTheFirstRefusal) {
  UseBay(ThreeDrives("unmount_fails = yes\n"));
  // The silent run hides the line about D, which is unmounted before E refuses, but the alert
  // about E still appears.
  SilentRun(true);
  EXPECT_EQ(EndStatusOf([&] { UnmountAllCommand(Context()); }), 63);
  EXPECT_EQ(out.Text(), "\nERROR:\a   TARNEX could not unmount the drive 'E:'.\n");
  // The same bay without the fault: D stays unmounted, E and F are still to do.
  SilentRun(false);
  // UseBay replaces the description of the bay but not the record of what was unmounted, so D is
  // missing from the list below.
  UseBay(ThreeDrives());
  out.Clear();
  UnmountAllCommand(Context());
  EXPECT_EQ(out.Text(), "The drive 'E' was unmount.\nThe drive 'F' was unmount.\n");
}

// A card without a drive letter and an empty socket offer no volume. That is no error: the command
// returns and prints nothing.
TEST_F(DriverControl, UnmountWithoutVolumes) {
  UseBay("[services]\nsockets = 2\n" + SocketSection(0, "flash") + SocketSection(1, "empty"));
  UnmountAllCommand(Context());
  EXPECT_EQ(out.Raw(), "");
}

}  // namespace
