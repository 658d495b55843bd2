// A bay of its own for each test: a temporary directory, a bay file written there and
// named by CARDBAY, and helpers to send requests and look at the files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bayreset.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"

namespace baytest {

// A client-request packet of `length` bytes: MaxLen and the subfunction filled in, and
// little-endian access to the other fields.
class Packet {
 public:
  Packet(uint16_t length, uint8_t subfunction) : bytes_(length, 0) {
    Set16(0, length);
    bytes_[5] = subfunction;
  }
  void Set16(size_t offset, uint16_t value) {
    bytes_[offset] = static_cast<uint8_t>(value);
    bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  void Set32(size_t offset, uint32_t value) {
    Set16(offset, static_cast<uint16_t>(value));
    Set16(offset + 2, static_cast<uint16_t>(value >> 16));
  }
  uint16_t Get16(size_t offset) const {
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  uint32_t Get32(size_t offset) const {
    return Get16(offset) | (static_cast<uint32_t>(Get16(offset + 2)) << 16);
  }
  uint8_t& operator[](size_t offset) { return bytes_[offset]; }
  uint8_t* data() { return bytes_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

class BayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardbay-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    cardbay::ReloadBay();
  }

  void TearDown() override {
    cardbay::ReloadBay();
    unsetenv("CARDBAY");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes the bay file and makes it the bay that the next call loads.
  void UseBay(const std::string& text, const std::string& name = "bay.ini") {
    WriteFile(name, text);
    setenv("CARDBAY", Path(name).c_str(), 1);
    cardbay::ReloadBay();
  }

  // The same bay file as a later run would load it.
  void Reload() { cardbay::ReloadBay(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream file(Path(name), std::ios::binary);
    file << bytes;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  bool FileExists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  uint32_t Handle(const char* client) {
    uint32_t handle = 0xFFFF;
    EXPECT_EQ(ZORPGethClient(client, &handle), 0u) << client;
    return handle;
  }

  uint32_t Send(const char* client, Packet& packet) {
    uint32_t handle = Handle(client);
    uint32_t zero = 0;
    return DoCS(CS_GET_CLIENT_INFO, &handle, &zero, packet.size(), packet.data());
  }

  // GetStatus of a socket: the CardState word, or the failing return code in *code.
  uint16_t CardState(uint16_t socket, uint32_t* code = nullptr) {
    uint8_t packet[6] = {static_cast<uint8_t>(socket), static_cast<uint8_t>(socket >> 8)};
    uint32_t zero = 0;
    uint32_t result = DoCS(CS_GET_STATUS, nullptr, &zero, sizeof packet, packet);
    if (code) *code = result;
    return static_cast<uint16_t>(packet[2] | (packet[3] << 8));
  }

  // Opens and locks the volume of a drive, as every card command does first.
  bool Hold(uint32_t drive) { return ZORPOpenTARNEXVolume(drive) && ZORPLockTARNEXVolume(drive); }

  std::string dir_;
};

constexpr uint32_t DRIVE_E = 5;

}  // namespace baytest
