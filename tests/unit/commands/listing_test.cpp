// The directory listing (/DD) of cards written by the image writer.
#include <gtest/gtest.h>

#include "commands/directorylisting.h"
#include "commands/entryfields.h"
#include "ffs2cardfixture.h"

using namespace ffs2;

namespace {

const char* const NO_DIRECTORIES = "No subdirectories in directory\n";
const char* const NO_FILES = "No files in directory\n";
constexpr RunContext SILENT{true, true};

// No padding is added here, so callers must pass the name filled with blanks to 8 characters and
// the extension to 3, or the line will not match the listing's columns.
std::string DirectoryLine(const std::string& name, const std::string& extension) {
  return name + " " + extension + "    <DIR>\n";
}

std::string FileLine(const std::string& name, const std::string& extension, const std::string& date,
                     const std::string& time, const std::string& attributes) {
  return name + " " + extension + "    " + date + "    " + time + "    " + attributes + "\n";
}

// Dates and times are packed words: 0x3A21 is 29 years after 1980, month 1, day 1, and 0xBF7D is
// 23 hours, 59 minutes and 29 units of two seconds, shown as 58. A directory has to come before
// what it holds. \DOCS\A sets no fields, and the cases expect a zero date and time and the A
// attribute for it. Cases append further commands to this text, so its last line needs its newline
// too.
const std::string LISTED_TREE =
    "card 4 4096\nformat\n"
    "dir \\DOCS\n"
    "file \\README.TXT attrs=0x20 date=0x3A21 time=0x6000\nextent \\README.TXT 100\n"
    "file \\VOLUME attrs=0x08\n"
    "file \\EMPTY attrs=0 date=0 time=0\nextent \\EMPTY 0\n"
    "file \\ALL.X attrs=0x37 date=0xFFFF time=0xBF7D\n"
    "dir \\DOCS\\OLD\n"
    "file \\DOCS\\A\n";

// The root entries in the order the tree creates them, without VOLUME, which gets no line.
// LISTING_CASES copies this string during start-up, and objects of one file are initialized in the
// order of their definitions, so this one has to stay above the table.
const std::string TREE_LINES = DirectoryLine("DOCS    ", "   ") +
                               FileLine("README  ", "TXT", "01.01.2009", "12:00:00", ".....A") +
                               FileLine("EMPTY   ", "   ", "00.00.1980", "00:00:00", "......") +
                               FileLine("ALL     ", "X  ", "31.15.2107", "23:59:58", "RHS.SA");

struct ListingCase {
  const char* name;
  std::string image;
  const char* path;
  // RETURNED when the command comes back to its caller, otherwise the status with which it ended
  // the run.
  int status;
  // Compared as a whole, so a warning has to appear at exactly its place between the lines.
  std::string shown;
};

// The root counts 4 files from 3 file lines, because VOLUME is counted too. With another entry
// type VOLUME gives a warning and drops out, leaving 3. ALL.X without its date loses its line but
// not its count. The structure error at EMPTY stops the walk after README and VOLUME, hence 2
// files. Deleting README.TXT and ALL.X also leaves 2, VOLUME and EMPTY. The replacement keeps the
// place, date and attributes of the entry it replaces. A card without FFS2 shows nothing and
// returns, even for a path.
const ListingCase LISTING_CASES[] = {
    {"freshly formatted", "card 3 4096\nformat\n", "", RETURNED,
     std::string(NO_DIRECTORIES) + NO_FILES},
    {"directories and files; the label is counted without a line", LISTED_TREE, "", RETURNED,
     TREE_LINES + "1 subdirectories in directory\n4 files in directory\n"},
    {"the root by a backslash", LISTED_TREE, "\\", RETURNED,
     TREE_LINES + "1 subdirectories in directory\n4 files in directory\n"},
    {"a directory", LISTED_TREE, "DOCS", RETURNED,
     DirectoryLine("OLD     ", "   ") +
         FileLine("A       ", "   ", "00.00.1980", "00:00:00", ".....A") +
         "1 subdirectories in directory\n1 files in directory\n"},
    {"lower case and a drive", LISTED_TREE, "e:\\docs", RETURNED,
     DirectoryLine("OLD     ", "   ") +
         FileLine("A       ", "   ", "00.00.1980", "00:00:00", ".....A") +
         "1 subdirectories in directory\n1 files in directory\n"},
    {"a double backslash stops the path", LISTED_TREE, "DOCS\\\\OLD", RETURNED,
     DirectoryLine("OLD     ", "   ") +
         FileLine("A       ", "   ", "00.00.1980", "00:00:00", ".....A") +
         "1 subdirectories in directory\n1 files in directory\n"},
    {"an empty directory", LISTED_TREE, "\\DOCS\\OLD", RETURNED,
     std::string(NO_DIRECTORIES) + NO_FILES},
    {"up and down again", LISTED_TREE, "DOCS\\OLD\\..\\..", RETURNED,
     TREE_LINES + "1 subdirectories in directory\n4 files in directory\n"},
    {"above the root", LISTED_TREE, "..", 59, "\nERROR:   Can't change FFS2 directory: '..'\n"},
    {"a missing directory", LISTED_TREE, "DOCS\\NEW", 59,
     "\nERROR:   Can't change FFS2 directory: 'DOCS\\NEW'\n"},
    {"a file is no directory", LISTED_TREE, "README.TXT", 59,
     "\nERROR:   Can't change FFS2 directory: 'README.TXT'\n"},
    {"deleted entries are not listed", LISTED_TREE + "delete \\README.TXT\ndelete \\ALL.X\n", "",
     RETURNED,
     DirectoryLine("DOCS    ", "   ") +
         FileLine("EMPTY   ", "   ", "00.00.1980", "00:00:00", "......") +
         "1 subdirectories in directory\n2 files in directory\n"},
    {"a replaced entry under its replacement's name",
     LISTED_TREE + "replace \\README.TXT \\NEW.DOC\n", "", RETURNED,
     DirectoryLine("DOCS    ", "   ") +
         FileLine("NEW     ", "DOC", "01.01.2009", "12:00:00", ".....A") +
         FileLine("EMPTY   ", "   ", "00.00.1980", "00:00:00", "......") +
         FileLine("ALL     ", "X  ", "31.15.2107", "23:59:58", "RHS.SA") +
         "1 subdirectories in directory\n4 files in directory\n"},
    {"an entry of another type", LISTED_TREE + "set \\VOLUME status=0x00FB\n", "", RETURNED,
     DirectoryLine("DOCS    ", "   ") +
         FileLine("README  ", "TXT", "01.01.2009", "12:00:00", ".....A") +
         "\nFFS2 warning: 'Unknown FFS2 entry type'\n" +
         FileLine("EMPTY   ", "   ", "00.00.1980", "00:00:00", "......") +
         FileLine("ALL     ", "X  ", "31.15.2107", "23:59:58", "RHS.SA") +
         "1 subdirectories in directory\n3 files in directory\n"},
    {"a file without its date", LISTED_TREE + "set \\ALL.X status=0x00F5\n", "", RETURNED,
     DirectoryLine("DOCS    ", "   ") +
         FileLine("README  ", "TXT", "01.01.2009", "12:00:00", ".....A") +
         FileLine("EMPTY   ", "   ", "00.00.1980", "00:00:00", "......") +
         "\nFFS2 warning: 'Can't get file date, time and attributes'\n" +
         "1 subdirectories in directory\n4 files in directory\n"},
    {"a structure error ends the walk, the counts follow",
     LISTED_TREE + "set \\EMPTY status=0x00FF\n", "", RETURNED,
     DirectoryLine("DOCS    ", "   ") +
         FileLine("README  ", "TXT", "01.01.2009", "12:00:00", ".....A") +
         "1 subdirectories in directory\n2 files in directory\n"},
    {"a card without FFS2", "card 3 4096\n", "DOCS", RETURNED, ""},
};

class ListingTest : public ffs2test::Ffs2CardTest {};

TEST_F(ListingTest, LinesAndCounts) {
  for (const ListingCase& c : LISTING_CASES) {
    out.Clear();
    UseCard(c.image);
    const char* path = c.path;
    EXPECT_EQ(EndStatusOf([path] {
                ListFfs2Directory({ffs2test::SOCKET_0, path}, {});
              }),
              c.status)
        << c.name;
    EXPECT_EQ(out.Text(), c.shown) << c.name;
    // Checked for the cases that end with 59 as well: a run that stops early must not keep the
    // image locked.
    EXPECT_TRUE(ImageLockFree()) << c.name;
  }
}

TEST_F(ListingTest, SilentListsNothingNotEvenWarnings) {
  // The second round sets up both warnings that LISTING_CASES expects from the same settings. With
  // the plain tree alone, an empty output would say nothing about warnings.
  for (const char* extra : {"", "set \\VOLUME status=0x00FB\nset \\ALL.X status=0x00F5\n"}) {
    out.Clear();
    UseCard(LISTED_TREE + extra);
    // Warnings and the stop are reported by the console, silent as the run is.
    Output->silent = true;
    ListFfs2Directory({ffs2test::SOCKET_0, ""}, SILENT);
    EXPECT_EQ(out.Text(), "");
  }
  out.Clear();
  // Silence takes away the message but not the status: a missing directory still ends the run with
  // 59. The card of the last round is still in use.
  EXPECT_EQ(EndStatusOf([] { ListFfs2Directory({ffs2test::SOCKET_0, "MISSING"}, SILENT); }), 59);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(ListingTest, FieldPrinters) {
  // The fields are printed as they are stored, without a range check: 0xFFFF gives month 15 as a
  // date and 31:63:62 as a time. 0x2E6F splits into year 23, month 3 and day 15, so 15.03.2003.
  // Attribute bits 0 to 5 stand from left to right as R, H, S, V, S, A, with a dot for a clear
  // bit: 0x11 has bits 0 and 4 set and gives R...S. while the two top bits of 0xFF show nothing.
  struct Case {
    uint16_t date, time;
    uint8_t attributes;
    const char* shown;
  } cases[] = {
      {0x0000, 0x0000, 0x00, "00.00.1980|00:00:00|......"},
      {0x3A21, 0x6000, 0x20, "01.01.2009|12:00:00|.....A"},
      {0xFFFF, 0xFFFF, 0xFF, "31.15.2107|31:63:62|RHSVSA"},
      {0x2E6F, 0x8C5A, 0x11, "15.03.2003|17:34:52|R...S."},
      {0x0021, 0x0001, 0x0C, "01.01.1980|00:00:02|..SV.."},
  };
  for (const auto& c : cases) {
    out.Clear();
    // The printers add no separator of their own, and the bars between the calls would reveal a
    // stray blank or a missing character at either end of a field.
    PrintFfs2Date({}, c.date);
    out.Print("|");
    PrintFfs2Time({}, c.time);
    out.Print("|");
    PrintFfs2Attributes({}, c.attributes);
    EXPECT_EQ(out.Text(), c.shown);
  }
}

}  // namespace
