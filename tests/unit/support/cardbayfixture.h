// A bay of its own for each test (a temporary directory with a bay file named by CARDBAY),
// the output captured, and a way to see how a call ended the run.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bayreset.h"
#include "cardaccess/volumerelease.h"
#include "cardlibs/zorp.h"
#include "console/messages.h"
#include "console/outputstream.h"
#include "console/runcontext.h"
#include "support/capturingstream.h"
#include "support/endstatus.h"

class CardBayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OnRunEnd(ReleaseCardVolumes);  // as the front end does at the start of every run
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cardaccess-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    UseBay(
        "[services]\nsockets = 1\n\n[socket 0]\ncard = flash\nimage = socket0.img\n"
        "size = 128K\nerase_block = 64K\ndrive = E\n");
  }

  void TearDown() override {
    OnRunEnd(nullptr);
    cardbay::ReloadBay();
    unsetenv("CARDBAY");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes the bay file and makes it the bay of the next call.
  void UseBay(const std::string& text) {
    std::ofstream(Path("bay.ini"), std::ios::binary) << text;
    setenv("CARDBAY", Path("bay.ini").c_str(), 1);
    cardbay::ReloadBay();
  }

  // A later run of the same bay: what the run changed outside the cards is kept.
  void NextRun() {
    cardbay::ReloadBay();
    out.Clear();
  }

  // Makes the run silent (or not): the console as the front end sets it, and the run context
  // the commands are handed.
  void SilentRun(bool silent) {
    silentRun_ = silent;
    Output->silent = silent;
  }
  // The run context of a command called by the test.
  RunContext Context(uint16_t assumeYes = 0) const {
    RunContext run;
    run.silent = silentRun_;
    run.assumeYes = assumeYes != 0;
    return run;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string ReadFile(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // The image of the card in socket 0 as it is now.
  std::vector<uint8_t> Image() const {
    const std::string text = ReadFile("socket0.img");
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  // Whether another holder could lock the card's image now: the bay keeps it locked
  // while a volume of the card is open.
  bool ImageLockFree() const {
    const int fd = ::open(Path("socket0.img").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  // Whether another process could take the volume of the drive now.
  bool AnotherProcessCanHold(uint8_t drive) {
    const pid_t child = fork();
    if (child == 0) {
      cardbay::ReloadBay();
      _exit(ZORPOpenTARNEXVolume(drive) && ZORPLockTARNEXVolume(drive) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  CapturingStream out;
  std::string dir_;
  bool silentRun_ = false;
};

// A [socket N] section of a bay file; `extra` adds key lines.
inline std::string SocketSection(int socket, const std::string& card,
                                 const std::string& extra = "") {
  std::string text = "\n[socket " + std::to_string(socket) + "]\ncard = " + card + "\n";
  if (card != "empty") {
    text += "image = socket" + std::to_string(socket) + ".img\nsize = 128K\n";
    if (card == "flash") text += "erase_block = 64K\n";
  }
  return text + extra;
}
