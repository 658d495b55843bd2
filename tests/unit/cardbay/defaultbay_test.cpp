// The built-in bay: one 4 MiB FLASH card with drive letter E, its image and state in the
// user's data directory.
#include "bayfixture.h"

namespace baytest {
namespace {

// Lets each test choose the data directory through the environment, then puts the user's own
// settings back. CARDBAY is unset here, since a path in it would select a bay file instead of the
// built-in bay.
class DefaultBayTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    Save("XDG_DATA_HOME", &xdg_);
    Save("HOME", &home_);
    unsetenv("CARDBAY");
  }
  void TearDown() override {
    Restore("XDG_DATA_HOME", xdg_);
    Restore("HOME", home_);
    BayTest::TearDown();
  }

  // The flag keeps an unset variable apart from an empty one, so that Restore can unset it again
  // rather than leave it empty.
  static void Save(const char* name, std::pair<bool, std::string>* value) {
    const char* current = getenv(name);
    *value = {current != nullptr, current ? current : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& value) {
    if (value.first) {
      setenv(name, value.second.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  // The values from before the test: whether the variable was set, and its text.
  std::pair<bool, std::string> xdg_, home_;
};

TEST_F(DefaultBayTest, OneFlashCardWithDriveE) {
  setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
  Reload();
  uint8_t info[17] = {};
  ASSERT_EQ(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  EXPECT_EQ(info[4] | (info[5] << 8), 1);
  EXPECT_EQ(CardState(0), 0x0080);
  EXPECT_EQ(ZORPDrive2Skt(DRIVE_E), 0u);
  uint32_t size = 0, block = 0;
  uint8_t flag = 1;
  ASSERT_EQ(ZORPGetFlashMediaParameters(DRIVE_E, &size, &block, &flag), 1u);
  EXPECT_EQ(size, 4u << 20);
  EXPECT_EQ(block, 64u << 10);
  EXPECT_EQ(flag, 0);
  std::string image = ReadFile("data/tarnex/socket0.img");
  ASSERT_EQ(image.size(), 4u << 20);
  EXPECT_EQ(image.find_first_not_of('\xFF'), std::string::npos);

  // Removing power changes the state, which is written to a file beside the image. The reload then
  // acts as a later run, so the 0 read back comes from that file.
  ASSERT_EQ(ZORPRemovePower(0), 1u);
  EXPECT_NE(ReadFile("data/tarnex/default-bay.state").find("power 0 = off"), std::string::npos);
  Reload();
  uint32_t mode, power, code = 25;
  ASSERT_EQ(ZORPQueryPower(0, &mode, &power, &code), 1u);
  EXPECT_EQ(power, 0u) << "the default bay keeps its state too";
}

// An empty or relative XDG_DATA_HOME counts as not set. HOME points at the test's directory, so
// the user's real home is not touched; the second pass reuses the image made by the first.
TEST_F(DefaultBayTest, WithoutXdgDataHomeTheHomeDirectoryIsUsed) {
  for (const char* xdg : {"", "relative/data"}) {
    setenv("XDG_DATA_HOME", xdg, 1);
    setenv("HOME", dir_.c_str(), 1);
    Reload();
    EXPECT_EQ(CardState(0), 0x0080) << "XDG_DATA_HOME='" << xdg << "'";
    EXPECT_TRUE(FileExists(".local/share/tarnex/socket0.img"));
  }
}

// An empty CARDBAY is treated like an unset one, not as a path that cannot be read.
TEST_F(DefaultBayTest, EmptyCardbayMeansTheDefaultBay) {
  setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
  setenv("CARDBAY", "", 1);
  Reload();
  EXPECT_EQ(CardState(0), 0x0080);
  EXPECT_TRUE(FileExists("data/tarnex/socket0.img"));
}

// A plain file stands where a directory is needed, so creating data/tarnex fails whatever the
// user's rights are. The message has no line number because no bay file is involved.
TEST_F(DefaultBayTest, DirectoryThatCannotBeMadeIsAFault) {
  WriteFile("data", "a file, not a directory");
  setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
  Reload();
  testing::internal::CaptureStderr();
  uint8_t info[17] = {};
  EXPECT_NE(DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cardbay: " + Path("data/tarnex") + ": cannot create the directory: Not a directory\n");
}

}  // namespace
}  // namespace baytest
