// A console for tests: keeps everything written to it and hands out scripted keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "console/messages.h"
#include "console/outputstream.h"

class ScriptedConsole : public ConsoleStream {
 public:
  ScriptedConsole() : ConsoleStream(0, nullptr) {
    pagingOn = 0;
    pageLines = 0xFFFF;
  }

  void RawPutChar(char ch) override { raw_ += ch; }
  // Characters beyond one byte show as <U+XXXX>, so tests can tell them apart.
  void RawPutWideChar(uint16_t ch) override {
    if (ch < 0x80) {
      raw_ += static_cast<char>(ch);
      return;
    }
    char text[12];
    std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(ch));
    raw_ += text;
  }

  uint16_t ReadKey() override {
    ++keysRead_;
    if (keys_.empty()) return 0;
    const uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // When nothing is waiting, the keys "typed later" arrive: the user presses them only
  // after the program has found the input empty.
  uint16_t KeyWaiting() override {
    if (!keys_.empty()) return 1;
    keys_.insert(keys_.end(), later_.begin(), later_.end());
    later_.clear();
    return 0;
  }
  uint16_t HasKeyInput() override { return hasKeyInput_ ? 1 : 0; }

  void TypeAhead(uint16_t key) { keys_.push_back(key); }
  void TypeLater(uint16_t key) { later_.push_back(key); }
  void SetKeyInput(bool present) { hasKeyInput_ = present; }
  size_t KeysLeft() const { return keys_.size() + later_.size(); }
  unsigned KeysRead() const { return keysRead_; }

  const std::string& Raw() const { return raw_; }
  void Clear() { raw_.clear(); }

 private:
  std::string raw_;
  std::deque<uint16_t> keys_;
  std::deque<uint16_t> later_;
  bool hasKeyInput_ = true;
  unsigned keysRead_ = 0;
};

// Makes a scripted console the global Output for one test; a release registered for the
// end of the run does not outlive the test.
class ConsoleFixtureGuard {
 public:
  explicit ConsoleFixtureGuard(ScriptedConsole& console) : previous_(Output) { Output = &console; }
  ~ConsoleFixtureGuard() {
    Output = previous_;
    OnRunEnd(nullptr);
  }
  ConsoleFixtureGuard(const ConsoleFixtureGuard&) = delete;
  ConsoleFixtureGuard& operator=(const ConsoleFixtureGuard&) = delete;

 private:
  ConsoleStream* previous_;
};
