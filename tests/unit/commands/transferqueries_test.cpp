// The "Continue?" and "Overwrite?" queries of the raw transfer.
#include "transferfixture.h"

namespace {

using namespace transfertest;

// The header is compared with Shown(), which turns each CR LF into a line feed, so bare line feeds
// are enough here.
std::string Header(const std::string& path) {
  return "\n\n                 Transfer data from the card:\n=> Socket  0\n=> File   '" + path +
         "'\n";
}

// One answer scenario. `keys` holds what is typed for the queries in their order, so "yn" accepts
// "Continue?" and declines "Overwrite?".
struct QueryCase {
  const char* name;
  bool fileExists;
  const char* keys;
  int status;
  const char* dialogue;  // after the header; %s stands for the file's path
  // False means that data.bin must still hold its seven old bytes, so such a row needs fileExists
  // set.
  bool fileWritten;
};

const QueryCase QUERY_CASES[] = {
    {"declined at once", true, "n", 41, "Continue?N\n\n", false},
    {"new file: one query", false, "y", RETURNED, "Continue?Y\n\n", true},
    {"other keys are ignored", false, "x1Y", RETURNED, "Continue?Y\n\n", true},
    {"overwrite declined", true, "yn", 41,
     "Continue?Y\n\nWARNING:\nFile '%s' already exists.\nOverwrite?N\n\n", false},
    {"overwrite accepted", true, "yy", RETURNED,
     "Continue?Y\n\nWARNING:\nFile '%s' already exists.\nOverwrite?Y\n\n", true},
};

TEST_F(TransferTest, QueriesBeforeReadingIntoAFile) {
  for (const QueryCase& c : QUERY_CASES) {
    SCOPED_TRACE(c.name);
    const Bytes card = Pattern(0x18000, 1);
    UseCard("sram", card);
    std::remove(Path("data.bin").c_str());
    if (c.fileExists) WriteBytes("data.bin", Pattern(7, 2));
    console.Clear();
    console.Type(c.keys);

    EXPECT_EQ(Transfer("data.bin", 0, 0x100, CARD_TO_FILE, 0), c.status);
    std::string dialogue = c.dialogue;
    const size_t field = dialogue.find("%s");
    if (field != std::string::npos) dialogue.replace(field, 2, Path("data.bin"));
    // Only the start of the output is compared, because an accepted transfer goes on to print more
    // after the dialogue.
    EXPECT_EQ(Shown().substr(0, Header(Path("data.bin")).size() + dialogue.size()),
              Header(Path("data.bin")) + dialogue);
    if (c.fileWritten) {
      EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0, 0x100));
    } else {
      EXPECT_EQ(ReadBytes("data.bin"), Pattern(7, 2));
      EXPECT_NE(Shown().find("\nERROR:   Operation aborted by user.\n"), std::string::npos);
    }
    // A query that was never asked would leave its key behind. One query too many finds no key, is
    // declined and shows up in the status instead.
    EXPECT_EQ(console.Unread(), 0u);
  }
}

// The trace must hold no request for the card's details, since the refusal comes before the card
// is examined.
TEST_F(TransferTest, DeclinedContinueSendsNoRequestAboutTheCard) {
  UseCard("sram", {});
  console.Type("n");
  EXPECT_EQ(Transfer("data.bin", 0, WHOLE, FILE_TO_CARD, 0), 41);
  EXPECT_TRUE(
      TraceLines("DoCS(GetClientInfo, handle=0x0A01, length=140, subfunction=0xAB)").empty());
  EXPECT_EQ(TraceLines("DoCS(GetClientInfo").size(), 1u);  // the drive allocation only
  EXPECT_TRUE(Calls("ZORPGetFlashMediaParameters").empty());
}

// With no key typed, HasKeyInput() reports 0 and the query answers itself with N instead of
// waiting forever. The old file survives.
TEST_F(TransferTest, NobodyAtTheConsoleDeclines) {
  UseCard("sram", {});
  WriteBytes("data.bin", Pattern(7, 2));
  EXPECT_EQ(Transfer("data.bin", 0, WHOLE, CARD_TO_FILE, 0), 41);
  EXPECT_EQ(Shown(),
            Header(Path("data.bin")) + "Continue?N\n\n\nERROR:   Operation aborted by user.\n");
  EXPECT_EQ(ReadBytes("data.bin"), Pattern(7, 2));
}

TEST_F(TransferTest, AssumedYesOverwritesWithoutAWarning) {
  const Bytes card = Pattern(0x18000, 1);
  UseCard("sram", card);
  WriteBytes("data.bin", Pattern(7, 2));
  EXPECT_EQ(Transfer("data.bin", 0, 0x100, CARD_TO_FILE, 1), RETURNED);
  EXPECT_EQ(Shown().find("WARNING"), std::string::npos);
  EXPECT_EQ(Shown().find("?"), std::string::npos);
  EXPECT_EQ(ReadBytes("data.bin"), Slice(card, 0, 0x100));
}

// Just one key is typed, so a second query would be declined and end the run with 41 instead of
// returning.
TEST_F(TransferTest, WriteAsksOnlyToContinue) {
  const Bytes card = Pattern(0x18000, 1);
  UseCard("sram", card);
  WriteBytes("data.bin", Pattern(0x100, 2));
  console.Type("y");
  EXPECT_EQ(Transfer("data.bin", 0, WHOLE, FILE_TO_CARD, 0), RETURNED);
  EXPECT_EQ(Shown().find("Overwrite?"), std::string::npos);
  // The file has 0x100 bytes and no length is given, so the transfer stops at the file's end and
  // the rest of the card keeps its pattern.
  Bytes expected = card;
  const Bytes file = Pattern(0x100, 2);
  std::copy(file.begin(), file.end(), expected.begin());
  EXPECT_EQ(Image(), expected);
}

}  // namespace
