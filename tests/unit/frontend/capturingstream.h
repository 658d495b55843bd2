// A console stream that keeps what would have gone to standard output.
#pragma once

#include <cstdint>
#include <string>

#include "console/outputstream.h"

class CapturingStream : public ConsoleStream {
 public:
  CapturingStream() : ConsoleStream(0, nullptr) { pagingOn = 0; }

  void RawPutChar(char ch) override { raw_ += ch; }
  void RawPutWideChar(uint16_t ch) override { raw_ += static_cast<char>(ch); }
  uint16_t ReadKey() override { return 0; }

  const std::string& Raw() const { return raw_; }
  // The output with every CR LF read as a line feed.
  std::string Text() const {
    std::string text;
    for (size_t i = 0; i < raw_.size(); ++i) {
      if (raw_[i] == '\r' && i + 1 < raw_.size() && raw_[i + 1] == '\n') continue;
      text += raw_[i];
    }
    return text;
  }
  void Clear() { raw_.clear(); }

 private:
  std::string raw_;
};
