// The Card Services probes, the client handles and the report of failed requests.
#include "cardaccess/cardservices.h"

#include "cardbayfixture.h"
#include "cardlibs/zorp.h"

namespace {

// Checks the presence and write-protect probes, the client handle lookup and the turning of
// request error codes into messages. Most tests describe a simulated bay as configuration text
// with UseBay and then call the functions under test directly. A call that may end the run is
// passed to EndStatusOf, which yields the exit status, or RETURNED when the call comes back. What
// was printed is read from out, so status and message are checked separately, also for silent
// runs.
class CardServices : public CardBayTest {};

TEST_F(CardServices, InfoReportsCountRevisionAndLevel) {
  UseBay("[services]\nlevel = 0x0301\nrevision = 0x0215\nsockets = 3\n");
  uint16_t revision = 0, level = 0, sockets = 0;
  EXPECT_EQ(ReadCardServicesInfo(&revision, &level, &sockets), 1);
  EXPECT_EQ(revision, 0x0215);
  EXPECT_EQ(level, 0x0301);
  EXPECT_EQ(sockets, 3);
  // Null is accepted for a value the caller does not want, and the result still tells that Card
  // Services is there.
  EXPECT_EQ(ReadCardServicesInfo(nullptr, nullptr, nullptr), 1);
}

TEST_F(CardServices, InfoWithoutCardServicesStoresNothing) {
  UseBay("[services]\npresent = no\n");
  // The presets are nonzero and differ from one another, so a stored 0 or a mixed-up pointer would
  // show below.
  uint16_t revision = 7, level = 8, sockets = 9;
  EXPECT_EQ(ReadCardServicesInfo(&revision, &level, &sockets), 0);
  EXPECT_EQ(revision, 7);
  EXPECT_EQ(level, 8);
  EXPECT_EQ(sockets, 9);
}

TEST_F(CardServices, StatusProbes) {
  UseBay("[services]\nsockets = 4\n" + SocketSection(0, "flash", "write_protect = yes\n") +
         SocketSection(1, "sram") + SocketSection(2, "empty") + SocketSection(3, "ata"));
  const struct {
    uint16_t socket;
    uint16_t present;
    // A 1 here has two meanings, so it must be read together with present: socket 0 gives 1,1 for
    // a protected card, socket 4 gives 0,1 for a refused socket.
    uint16_t protectedOrUnknown;
  } table[] = {
      {0, 1, 1},
      {1, 1, 0},
      {2, 0, 0},
      {3, 1, 0},
      // A socket Card Services refuses: nobody is there, and nobody may write to it.
      {4, 0, 1},
      {0x7FFF, 0, 1},
  };
  for (const auto& row : table) {
    EXPECT_EQ(IsCardPresent(row.socket), row.present) << "socket " << row.socket;
    EXPECT_EQ(IsCardWriteProtected(row.socket), row.protectedOrUnknown) << "socket " << row.socket;
  }
}

TEST_F(CardServices, ClientHandles) {
  UseBay("[services]\nclients = TARNEX BRENNIK\n");
  for (const char* client : {"TARNEX", "BRENNIK"}) {
    uint32_t expected = 0xFFFF;
    // The library's own answer is the reference, so no handle value is fixed here. ASSERT stops
    // the test if the lookup fails, before the preset 0xFFFF could be compared.
    ASSERT_EQ(ZORPGethClient(client, &expected), 0u);
    EXPECT_EQ(GetClientHandle(client), static_cast<uint16_t>(expected)) << client;
  }
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(CardServices, MissingClientEndsTheRun) {
  UseBay("[services]\nclients = TARNEX BRENNIK\n");
  EXPECT_EQ(EndStatusOf([] { GetClientHandle("MIRVA"); }), 17);
  EXPECT_EQ(out.Text(), "\nERROR:   MIRVA is not installed.\n");
}

TEST_F(CardServices, MissingClientEndsTheSilentRunQuietly) {
  UseBay("[services]\nclients = TARNEX\n");
  // Silence drops the message but not the end of the run: the status stays 17.
  SilentRun(true);
  EXPECT_EQ(EndStatusOf([] { GetClientHandle("BRENNIK"); }), 17);
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(CardServices, HandleLookupThatFailsOtherwiseEndsTheRun) {
  // Without Card Services the library answers neither a handle nor "not installed".
  UseBay("[services]\npresent = no\n");
  EXPECT_EQ(EndStatusOf([] { GetClientHandle("TARNEX"); }), 25);
  EXPECT_EQ(out.Text(), "\nERROR:   Can't get the CS handle of TARNEX driver\n");
}

// One failed request and its report. The text is what the caller adds, and shown leaves out the
// common "ERROR:" head, which the loop puts in front.
struct ErrorCase {
  uint32_t code;
  uint16_t socket;
  const char* text;
  int status;
  const char* shown;
};

// The caller's text appears for codes without a message of their own, which end with 28. It
// follows the code line and is followed by a newline: "x" gives "BEEFh\nx\n", an empty text gives
// "0019h\n\n", and null counts as a blank line, giving "0019h\n\n\n".
TEST_F(CardServices, RequestErrorsBecomeMessages) {
  const ErrorCase table[] = {
      {0x0B, 3, "ignored", 19, "Socket number 3 is invalid\n"},
      {0x1C, 3, "ignored", 19, "Socket number 3 is invalid\n"},
      {0x14, 2, nullptr, 29, "No card in the socket 2\n"},
      {0x14, NO_SOCKET, nullptr, 29, "No card in the socket 65535\n"},
      {0x15, 1, "", 31, "This function is not supported for the card in the socket 1\n"},
      {0x1E, 0, nullptr, 32, "Card in the socket 0 in used by another procces.\n"},
      {0x19, NO_SOCKET, nullptr, 28, "CS return error code: 0019h\n\n\n"},
      {0x19, 4, "", 28, "CS return error code: 0019h\n\n"},
      {0x01, 0, "Can't retrive the drive allocation.\n", 28,
       "CS return error code: 0001h\nCan't retrive the drive allocation.\n\n"},
      {0xBEEF, 0, "x", 28, "CS return error code: BEEFh\nx\n"},
      // Only the low 16 bits carry the code.
      {0x7FFF0014, 5, nullptr, 29, "No card in the socket 5\n"},
      // A failure whose low 16 bits are 0 is still a failure.
      {0x00010000, 5, nullptr, 28, "CS return error code: 0000h\n\n\n"},
  };
  for (const ErrorCase& row : table) {
    out.Clear();
    EXPECT_EQ(EndStatusOf([&] { ReportRequestError(row.code, row.socket, row.text); }), row.status)
        << std::hex << row.code;
    EXPECT_EQ(out.Text(), std::string("\nERROR:   ") + row.shown) << std::hex << row.code;
  }
}

TEST_F(CardServices, SuccessIsNoError) {
  EXPECT_EQ(EndStatusOf([] { ReportRequestError(0, 1, "text"); }), RETURNED);
  EXPECT_EQ(out.Raw(), "");
}

TEST_F(CardServices, SilentRequestErrorsStillEndTheRun) {
  SilentRun(true);
  // One code for each of the statuses 19, 29, 31, 32 and 28, so every kind of report is tried in a
  // silent run.
  for (const uint32_t code : {0x0Bu, 0x14u, 0x15u, 0x1Eu, 0x19u}) {
    EXPECT_NE(EndStatusOf([&] { ReportRequestError(code, 0, "text"); }), RETURNED) << code;
  }
  EXPECT_EQ(out.Raw(), "");
}

}  // namespace
