// Whole silent runs against a bay of their own: the status of each way out, the settings
// the driver forces, and the caller's argument vector left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "bayreset.h"
#include "console/outputstream.h"
#include "frontend/driver.h"
#include "frontend/settings.h"

namespace {

const char ONE_FLASH_CARD[] =
    "[services]\nsockets = 1\n\n[socket 0]\ncard = flash\nimage = socket0.img\n"
    "size = 128K\nerase_block = 64K\ndrive = E\n";

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "frontend-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    UseBay(ONE_FLASH_CARD);
  }

  void TearDown() override {
    cardbay::ReloadBay();
    unsetenv("CARDBAY");
    ResetSettings();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void UseBay(const std::string& text) {
    std::string path = dir_ + "/bay.ini";
    std::ofstream(path, std::ios::binary) << text;
    setenv("CARDBAY", path.c_str(), 1);
    cardbay::ReloadBay();
  }

  // Runs "tarnex" with args; the vector handed over is kept for inspection.
  int Run(const std::vector<std::string>& args) {
    texts_.assign(1, "tarnex");
    texts_.insert(texts_.end(), args.begin(), args.end());
    argv_.clear();
    for (std::string& text : texts_) argv_.push_back(text.data());
    argv_.push_back(nullptr);
    return RunTarnex(static_cast<int>(texts_.size()), argv_.data());
  }

  std::string dir_;
  std::vector<std::string> texts_;
  std::vector<char*> argv_;
};

struct SilentRunCase {
  std::vector<std::string> args;
  int status;
};

std::ostream& operator<<(std::ostream& out, const SilentRunCase& c) {
  for (const std::string& a : c.args) out << a << ' ';
  return out;
}

class SilentRunTest : public DriverTest, public ::testing::WithParamInterface<SilentRunCase> {};

TEST_P(SilentRunTest, EndsWithItsStatus) {
  EXPECT_EQ(Run(GetParam().args), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, SilentRunTest,
    ::testing::Values(SilentRunCase{{"/E"}, 0},
                      SilentRunCase{{"/E", "/Y", "/A:1", "/L:2", "/FS:NTFS", "/CD:x", "/SE"}, 0},
                      SilentRunCase{{"/E", "/H"}, 0}, SilentRunCase{{"/E", "/UH"}, 0},
                      SilentRunCase{{"/E", "--help"}, 0}, SilentRunCase{{"/E", "--Help"}, 14},
                      // --version ends the run before any other option is looked at.
                      SilentRunCase{{"/E", "--version"}, 0},
                      SilentRunCase{{"/E", "/XX", "/DF:x", "--version"}, 0},
                      SilentRunCase{{"/E", "--VERSION"}, 14},
                      // Companion values the operations cannot do without.
                      SilentRunCase{{"/E", "/DF:x"}, 51},
                      SilentRunCase{{"/DF:x", "/A:0x10", "/E"}, 51},
                      SilentRunCase{{"/E", "/RS:0"}, 52},
                      SilentRunCase{{"/E", "/WS:e", "/L:4"}, 52},
                      SilentRunCase{{"/E", "/CF:0"}, 53}, SilentRunCase{{"/E", "/CC:e"}, 53},
                      // The transfer line comes before the copy lines.
                      SilentRunCase{{"/E", "/CF:0", "/DF:x"}, 51}));

TEST_F(DriverTest, SilentRunAssumesYes) {
  ASSERT_EQ(Run({"/E"}), 0);
  EXPECT_EQ(Settings.AssumeYes, 1);
}

TEST_F(DriverTest, EachRunStartsFromFreshSettings) {
  ASSERT_EQ(Run({"/E", "/DF:x"}), 51);
  // The data file of the run before would otherwise be taken for a second /DF.
  EXPECT_EQ(Run({"/E", "/DF:y"}), 51);
  EXPECT_EQ(Run({"/E"}), 0);
}

TEST_F(DriverTest, LeavesTheCallersArgumentsAsTheyWere) {
  // The parser drops /E and /TB and upper-cases the drive letter in its own copy.
  ASSERT_EQ(Run({"/E", "/TB", "/cf:c"}), 53);
  const std::vector<std::string> expected = {"tarnex", "/E", "/TB", "/cf:c"};
  ASSERT_EQ(argv_.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_STREQ(argv_[i], expected[i].c_str());
  EXPECT_EQ(argv_.back(), nullptr);
}

TEST_F(DriverTest, RestoresTheOutputStreamItReplaced) {
  ConsoleStream* before = Output;
  Run({"/E"});
  EXPECT_EQ(Output, before);
}

TEST_F(DriverTest, TarnexClientMissingEndsTheRun) {
  UseBay(std::string("[services]\nsockets = 1\nclients = MIRVA BRENNIK\n") +
         "\n[socket 0]\ncard = empty\n");
  EXPECT_EQ(Run({"/E", "/UM"}), 17);
}

}  // namespace
