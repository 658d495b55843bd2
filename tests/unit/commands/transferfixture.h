// A bay with one card for each raw-transfer test, a console whose keys the test types,
// the card image and data files as bytes, and the bay's trace of the library calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cardbayfixture.h"
#include "cardlibs/zorp.h"
#include "commands/rawtransfer.h"
#include "console/interaction.h"
#include "scriptedconsole.h"

// A namespace of their own: the other command tests of this program have helpers too.
namespace transfertest {

constexpr uint32_t WHOLE = 0xFFFFFFFF;  // /L not given
constexpr uint16_t CARD_TO_FILE = 1;    // /RS
constexpr uint16_t FILE_TO_CARD = 0;    // /WS
constexpr CardTarget SOCKET_0 = 0;

using Bytes = std::vector<uint8_t>;

// Bytes that differ from their neighbours and from any offset's copy elsewhere.
inline Bytes Pattern(size_t length, uint8_t seed) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
  return bytes;
}

inline Bytes Slice(const Bytes& bytes, size_t offset, size_t length) {
  return Bytes(bytes.begin() + offset, bytes.begin() + offset + length);
}

// Answers queries with the keys the test typed, one key each time the program finds the
// input empty, so every query gets its own answer. Once they are used up there is nobody
// at the console: a query the test did not expect is declined instead of awaited.
class TypedConsole : public ScriptedConsole {
 public:
  void Type(const std::string& keys) { typed_.insert(typed_.end(), keys.begin(), keys.end()); }
  size_t Unread() const { return typed_.size() + (arrived_ != 0 ? 1 : 0); }

  uint16_t KeyWaiting() override {
    if (arrived_ != 0) return 1;
    if (!typed_.empty()) {
      arrived_ = static_cast<uint8_t>(typed_.front());
      typed_.pop_front();
    }
    return 0;
  }
  uint16_t ReadKey() override {
    const uint16_t key = arrived_;
    arrived_ = 0;
    return key;
  }
  uint16_t HasKeyInput() override { return Unread() > 0 ? 1 : 0; }

 private:
  std::deque<char> typed_;
  uint16_t arrived_ = 0;
};

class TransferTest : public CardBayTest {
 protected:
  // A card of the kind in socket 0 (drive E), its image holding `image` (made by the bay
  // when empty), the calls traced; `extra` adds lines to the socket's section, `services`
  // to the services section.
  void UseCard(const std::string& card, const Bytes& image, const std::string& extra = "",
               const std::string& services = "") {
    if (!image.empty()) WriteBytes("socket0.img", image);
    std::remove(Path("calls.log").c_str());  // the trace of this card only
    const size_t size = image.empty() ? cardSize_ : image.size();
    std::string text = "[services]\nsockets = 1\ntrace = calls.log\n" + services +
                       "\n[socket 0]\ncard = " + card +
                       "\nimage = socket0.img\nsize = " + std::to_string(size) + "\ndrive = E\n";
    if (card == "flash") text += "erase_block = 32K\n";
    UseBay(text + extra);
  }

  int Transfer(const std::string& file, uint32_t address, uint32_t length, uint16_t readDirection,
               uint16_t assumeYes = 1, CardTarget target = SOCKET_0) {
    const std::string name = file.empty() || file[0] == '/' ? file : Path(file);
    return EndStatusOf([&] {
      RawTransferOptions options;
      options.fileName = name.c_str();
      options.address = address;
      options.length = length;
      options.readDirection = readDirection;
      options.target = target;
      RawTransfer(options, Context(assumeYes));
    });
  }

  void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream file(Path(name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  Bytes ReadBytes(const std::string& name) const {
    const std::string text = ReadFile(name);
    return Bytes(text.begin(), text.end());
  }
  Bytes Image() const { return ReadBytes("socket0.img"); }

  // Lines of the trace that start with the prefix.
  std::vector<std::string> TraceLines(const std::string& prefix) const {
    std::istringstream trace(ReadFile("calls.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // The traced calls of one library function.
  std::vector<std::string> Calls(const std::string& function) const {
    return TraceLines(function + "(");
  }

  // What the console shows, each CR LF pair as a line feed.
  std::string Shown() const {
    std::string text;
    const std::string& raw = console.Raw();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
      text += raw[i];
    }
    return text;
  }

  void TearDown() override {
    BreakRequested = 0;
    CardBayTest::TearDown();
  }

  size_t cardSize_ = 0x18000;  // three chunks of the transfer buffer
  TypedConsole console;
  ConsoleFixtureGuard guard{console};
};

// The percentage field as the progress display writes it.
inline std::string Percent(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%\b\b\b\b", value);
  return text;
}

inline const std::string PROGRESS_CLEARED = "\r" + std::string(70, ' ') + "\r";

}  // namespace transfertest
