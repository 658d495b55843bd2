/*
 * Checks the batch text that erases a program and then the batch file itself, the path that file
 * gets in a temp directory, and the quoted command built from that path. Expected texts are
 * written out in full and compared byte for byte, so a changed blank, switch or line end fails
 * here. Path cases come from a table; the others are plain tests.
 */
#include "posthalt/cleanupbatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "printable.h"

namespace posthalt {
namespace {

struct BatchPathCase {
  std::string tempDirectory;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failure then shows the input directory.
void PrintTo(const BatchPathCase& c, std::ostream* os) {
  *os << "[" << Printable(c.tempDirectory) << "]";
}

class CleanupBatchPathTest : public ::testing::TestWithParam<BatchPathCase> {};

TEST_P(CleanupBatchPathTest, JoinsTempDirectoryAndName) {
  EXPECT_EQ(CleanupBatchPath(GetParam().tempDirectory), GetParam().expected);
}

// With or without its final backslash, C:\Temp gives the same path. Two final backslashes lose one
// and the join adds one back, so two remain before the name.
INSTANTIATE_TEST_SUITE_P(
    Directories, CleanupBatchPathTest,
    ::testing::Values(BatchPathCase{"C:\\Temp\\", "C:\\Temp\\posthalt.bat"},
                      BatchPathCase{"C:\\Temp", "C:\\Temp\\posthalt.bat"},
                      // Only one trailing backslash is removed.
                      BatchPathCase{"C:\\Temp\\\\", "C:\\Temp\\\\posthalt.bat"},
                      BatchPathCase{"C:\\", "C:\\posthalt.bat"},
                      BatchPathCase{"C:\\Documents and Settings\\Op\\Local Settings\\Temp\\",
                                    "C:\\Documents and Settings\\Op\\Local Settings\\Temp\\"
                                    "posthalt.bat"}));

TEST(CleanupBatchText, ErasesProgramThenItself) {
  // The batch erases itself last because the interpreter reads the file as it runs; commands after
  // that erase would be lost.
  EXPECT_EQ(CleanupBatchText("C:\\Setup\\posthalt.exe", "C:\\Temp\\posthalt.bat"),
            "@if exist \"C:\\Setup\\posthalt.exe\" erase /F /Q \"C:\\Setup\\posthalt.exe\"\n"
            "@erase /F /Q \"C:\\Temp\\posthalt.bat\"\n"
            "\n");
}

TEST(CleanupBatchText, KeepsBlanksInsideTheQuotes) {
  EXPECT_EQ(CleanupBatchText("C:\\Program Files\\Card Tools\\posthalt.exe",
                             "C:\\Documents and Settings\\Op\\Temp\\posthalt.bat"),
            "@if exist \"C:\\Program Files\\Card Tools\\posthalt.exe\" erase /F /Q "
            "\"C:\\Program Files\\Card Tools\\posthalt.exe\"\n"
            "@erase /F /Q \"C:\\Documents and Settings\\Op\\Temp\\posthalt.bat\"\n"
            "\n");
}

// The command interpreter would expand %TEMP% (or drop a lone %) and erase another file.
TEST(CleanupBatchText, DoublesPercentSignsSoPathsAreNotExpanded) {
  // Both mentions of the program path and the batch's own path need the doubling, as %% in a batch
  // file stands for one percent sign.
  EXPECT_EQ(CleanupBatchText("C:\\Setup 50%\\%TEMP%\\posthalt.exe", "C:\\T%\\posthalt.bat"),
            "@if exist \"C:\\Setup 50%%\\%%TEMP%%\\posthalt.exe\" erase /F /Q "
            "\"C:\\Setup 50%%\\%%TEMP%%\\posthalt.exe\"\n"
            "@erase /F /Q \"C:\\T%%\\posthalt.bat\"\n"
            "\n");
}

// The paths arrive in the batch file's code page: bytes above ASCII, the trail byte of a
// two-byte character among them (here a backslash), are written as they come.
TEST(CleanupBatchText, KeepsBytesAboveAsciiAsTheyAre) {
  // A hex escape swallows every hex digit after it, so the characters that follow here (v, a
  // backslash, a dot) must not be hex digits.
  EXPECT_EQ(CleanupBatchText("C:\\P6 na\x8Bve\\\x95\x5C.exe", "C:\\T5 caf\x82\\posthalt.bat"),
            "@if exist \"C:\\P6 na\x8Bve\\\x95\x5C.exe\" erase /F /Q "
            "\"C:\\P6 na\x8Bve\\\x95\x5C.exe\"\n"
            "@erase /F /Q \"C:\\T5 caf\x82\\posthalt.bat\"\n"
            "\n");
}

TEST(CleanupBatchText, HasThreeLines) {
  const std::string text = CleanupBatchText("C:\\a.exe", "C:\\b.bat");
  // Two command lines and the empty last line make three.
  size_t lineEnds = 0;
  for (char c : text) lineEnds += c == '\n' ? 1 : 0;
  EXPECT_EQ(lineEnds, 3u);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "text mode adds the carriage returns";
}

TEST(RunOnceCommand, QuotesTheBatchPath) {
  EXPECT_EQ(RunOnceCommand("C:\\Documents and Settings\\Op\\Temp\\posthalt.bat"),
            "\"C:\\Documents and Settings\\Op\\Temp\\posthalt.bat\"");
  // The quotes are added even when the path has no blanks.
  EXPECT_EQ(RunOnceCommand("C:\\Temp\\posthalt.bat"), "\"C:\\Temp\\posthalt.bat\"");
}

TEST(CleanupNames, AreFixed) {
  EXPECT_STREQ(kCleanupBatchName, "posthalt.bat");
  EXPECT_STREQ(kRunOnceValueName, "posthalt_del");
}

}  // namespace
}  // namespace posthalt
