// A console stream that keeps what would reach standard output, installed as Output for
// the life of the object; the previous stream comes back afterwards.
#pragma once

#include <string>

#include "console/outputstream.h"

class CapturingStream : public ConsoleStream {
 public:
  CapturingStream() : ConsoleStream(0, nullptr), previous_(Output) {
    pagingOn = 0;
    Output = this;
  }
  ~CapturingStream() override { Output = previous_; }

  void RawPutChar(char ch) override { raw_ += ch; }
  void RawPutWideChar(uint16_t ch) override { raw_ += static_cast<char>(ch); }
  uint16_t ReadKey() override { return 0; }

  // Everything written, with each CR LF pair shown as a line feed.
  std::string Text() const {
    std::string text;
    for (size_t i = 0; i < raw_.size(); ++i) {
      if (raw_[i] == '\r' && i + 1 < raw_.size() && raw_[i + 1] == '\n') continue;
      text += raw_[i];
    }
    return text;
  }
  const std::string& Raw() const { return raw_; }
  void Clear() { raw_.clear(); }

 private:
  ConsoleStream* previous_;
  std::string raw_;
};
