// A bay with one card in socket 0 (drive E) for the erase and FTL format tests, a console
// whose answers the test gives, the card image as bytes, and the bay's trace of the calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cardbayfixture.h"
#include "commands/flasherase.h"
#include "console/interaction.h"
#include "scriptedconsole.h"

namespace erasetest {

inline const std::string ERASING = "Erasing card. Please wait...";

using Bytes = std::vector<uint8_t>;

constexpr uint8_t DRIVE_E = 5;
constexpr uint16_t SOCKET_0 = 0;
constexpr uint16_t ASSUME_YES = 1;
constexpr uint16_t ASK = 0;

// Every 512-byte sector holds bytes of its own, none of them 0x00 or 0xFF, so an erased
// or an untouched sector is told apart from any other.
inline Bytes SectorPattern(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(0x11 + (i / 512) * 3 + (i % 7));
  return bytes;
}

// The card image expected when [from, to) was set to `fill` and the rest kept `before`.
inline Bytes Filled(Bytes before, size_t from, size_t to, uint8_t fill) {
  for (size_t i = from; i < to && i < before.size(); ++i) before[i] = fill;
  return before;
}

inline std::string Percent(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%\b\b\b\b", value);
  return text;
}

inline const std::string CLEARED = "\r" + std::string(70, ' ') + "\r";

inline std::string ResetShown(uint16_t socket) {
  return CLEARED + "Reset the card in the socket " + std::to_string(socket) + ". Please wait..." +
         CLEARED;
}

inline std::string CountdownShown(int seconds) {
  std::string text;
  for (int left = seconds; left >= 1; --left)
    text += CLEARED + "Wait " + std::to_string(left) + " seconds...";
  return text;
}

inline std::string WarningShown(uint16_t socket, char answer) {
  return "\nWARNING: ALL DATA ON THE CARD IN THE SOCKET " + std::to_string(socket) +
         " WILL BE LOST!\nProceed with Erase?" + answer + "\n\n";
}

inline std::string ErrorShown(const std::string& text) {
  return "\nERROR:   " + text;
}

// A console on which the user presses the next answer key each time a query is shown, so
// that several queries in a row can be answered (keys typed earlier would be discarded).
class AnsweringConsole : public ScriptedConsole {
 public:
  void RawPutChar(char ch) override {
    ScriptedConsole::RawPutChar(ch);
    static const std::string PROMPT = "Proceed with Erase?";
    const std::string& raw = Raw();
    if (!answers_.empty() && raw.size() >= PROMPT.size() &&
        raw.compare(raw.size() - PROMPT.size(), PROMPT.size(), PROMPT) == 0) {
      TypeLater(static_cast<uint8_t>(answers_.front()));
      answers_.erase(0, 1);
    }
  }
  void AnswerNextQueries(const std::string& keys) { answers_ = keys; }
  size_t AnswersLeft() const { return answers_.size(); }

 private:
  std::string answers_;
};

class EraseTest : public CardBayTest {
 protected:
  void SetUp() override {
    CardBayTest::SetUp();
    // Nobody answers unless a test types keys: a query is declined at once.
    console.SetKeyInput(false);
  }

  void TearDown() override {
    BreakRequested = 0;
    CardBayTest::TearDown();
  }

  // Socket 0 holds a card of the kind, drive E, with `image` as its memory (made by the
  // bay when empty, `size` bytes); `extra` adds lines to the socket's section. The trace
  // starts afresh.
  void UseCard(const std::string& card, const Bytes& image, const std::string& extra = "",
               uint32_t size = 0) {
    std::remove(Path("calls.log").c_str());
    if (!image.empty()) WriteBytes("socket0.img", image);
    const size_t bytes = image.empty() ? size : image.size();
    UseBay("[services]\nsockets = 1\ntrace = calls.log\n\n[socket 0]\ncard = " + card +
           "\nimage = socket0.img\nsize = " + std::to_string(bytes) + "\ndrive = E\n" + extra);
  }

  // The keys the user presses, one at each query shown from now on (instead of any given
  // before).
  void Answer(const std::string& keys) {
    console.SetKeyInput(true);
    console.AnswerNextQueries(keys);
  }

  void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Lines of the trace that start with the function's name.
  std::vector<std::string> Calls(const std::string& function) const {
    std::istringstream trace(ReadFile("calls.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);)
      if (line.rfind(function + "(", 0) == 0) lines.push_back(line);
    return lines;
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

  AnsweringConsole console;
  ConsoleFixtureGuard guard{console};
  uint16_t unitLimit = ALL_ERASE_UNITS;  // the m of /ES:n,m and /TL:n,m
};

}  // namespace erasetest
