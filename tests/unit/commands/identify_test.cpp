// The /DI command against the card bay: which screen or message each answer gives.
#include "commands/identify.h"

#include "cardbayfixture.h"

namespace {

class Identify : public CardBayTest {};

// One card and request with its outcome. For RETURNED, shown is just the beginning of the screen;
// for any other status it is the complete error text after the "ERROR:" prefix.
struct IdentifyCase {
  std::string name;
  std::string services;  // extra [services] lines
  std::string card;
  std::string socketExtra;
  uint16_t socket;
  int status;         // RETURNED for a screen
  std::string shown;  // the screen's title line, or the error text
};

TEST_F(Identify, AnswersAndOutcomes) {
  // The deferred statuses FFF8 and FFF9 lead to a screen for a FLASH card only; the ATA card with
  // FFF8 ends with 30, as does the neighbouring value FFF7. The two fail_request rows differ in
  // the code alone: 1E has its own message, while 2A falls to the general one, which prints it as
  // 002Ah.
  const IdentifyCase table[] = {
      {"flash", "", "flash", "", 0, RETURNED, "  Identify FLASH Drive Information\n"},
      {"sram", "", "sram", "", 0, RETURNED, "  Identify SRAM Drive Information\n"},
      {"ata", "", "ata", "", 0, RETURNED, "  Identify ATA Drive Information\n"},
      {"no drive letter needed", "", "ata", "", 1, RETURNED, "  Identify ATA Drive Information\n"},
      {"deferred FFF8", "", "flash", "identify_status = 0xFFF8\n", 0, RETURNED,
       "  Identify FLASH Drive Information\n"},
      {"deferred FFF9", "", "flash", "identify_status = 0xFFF9\n", 0, RETURNED,
       "  Identify FLASH Drive Information\n"},
      {"deferred, not FLASH", "", "ata", "identify_status = 0xFFF8\n", 0, 30,
       "Unable to retrieve drive parameters\n"},
      {"in use", "fail_request = AB=1E\n", "flash", "", 0, 32,
       "Card in the socket 0 in used by another procces.\n"},
      {"deferred without BRENNIK", "clients = TARNEX MIRVA\n", "flash",
       "identify_status = 0xFFF8\n", 0, 17, "BRENNIK is not installed.\n"},
      {"other status", "", "flash", "identify_status = 0xFFF7\n", 0, 30,
       "Unable to retrieve drive parameters\n"},
      {"unsupported kind", "", "other", "", 0, 31,
       "This function is not supported for the card in the socket 0\n"},
      {"empty socket", "", "empty", "", 0, 29, "No card in the socket 0\n"},
      {"socket beyond the bay", "", "flash", "", 2, 19, "Socket number 2 is invalid\n"},
      {"other error", "fail_request = AB=2A\n", "flash", "", 0, 28,
       "CS return error code: 002Ah\nCan't get Identify Card information.\n\n"},
  };
  for (const IdentifyCase& row : table) {
    // Both sockets hold the same kind of card, but the extra settings go to socket 0 alone. With
    // two sockets, number 2 is the first invalid one.
    UseBay("[services]\nsockets = 2\n" + row.services +
           SocketSection(0, row.card, row.socketExtra) + SocketSection(1, row.card));
    // The end status must be the same in both modes; silence removes the text and nothing else.
    for (const uint16_t silent : {0, 1}) {
      SilentRun(silent != 0);
      out.Clear();
      EXPECT_EQ(EndStatusOf([&] { IdentifyCard(row.socket, Context()); }), row.status) << row.name;
      if (silent) {
        EXPECT_EQ(out.Raw(), "") << row.name;
      } else if (row.status == RETURNED) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with check; the rest of the screen is left to the screen tests.
        EXPECT_EQ(out.Text().rfind("\n" + row.shown, 0), 0u) << row.name << ":\n" << out.Text();
      } else {
        EXPECT_EQ(out.Text(), "\nERROR:   " + row.shown) << row.name;
      }
    }
  }
}

TEST_F(Identify, DeferredAnswerShowsTheFlashClientsData) {
  // 0xFFF8: the same request goes to BRENNIK, whose answer fills the FLASH screen.
  std::string data(128, '\0');
  data[0] = 1;         // one region
  // The size is stored low byte first from 2 bytes into the record, so the byte at 6 + 4 is its
  // third and counts in steps of 0x10000: 3 * 0x10000 = 0x00030000.
  data[6 + 4] = 0x03;  // region size 0x00030000
  data[6 + 27] = 5;    // partition type: FTL
  // Zero here would add the warning that the region can't be handled.
  data[6 + 37] = 1;    // handled
  std::ofstream(Path("flash.bin"), std::ios::binary) << data;
  UseBay("[services]\n" +
         SocketSection(0, "flash", "identify_status = 0xFFF8\nidentify_data = flash.bin\n"));
  IdentifyCard(0, Context());
  const std::string text = out.Text();
  EXPECT_NE(text.find("Number of regions  : 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Region size        : 00030000h\n"), std::string::npos) << text;
  EXPECT_NE(text.find("File System        : FLASH Translation Layer (FTL)\n"), std::string::npos)
      << text;
}

}  // namespace
