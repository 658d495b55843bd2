// Runs the two option passes over a command line the way a run does, with the output
// captured and the end of the run caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "frontend/usage.h"
#include "support/capturingstream.h"

// What a usage error prints: an empty line, the label with its bell, the text, the hint.
inline std::string UsageError(const std::string& text) {
  return "\nERROR:\a   " + text + "         Type TARNEX /? for help\n";
}
inline std::string BadNumber(const std::string& value) {
  return UsageError("Unrecognized numeric value '" + value + "'\n");
}
inline std::string BadOnOff(const std::string& value) {
  return UsageError("Unrecognized boolean parameter '" + value + "'\n");
}
inline std::string BadOption(const std::string& arg) {
  return UsageError("Unrecognized option '" + arg + "'\n");
}

struct ParseOutcome {
  bool ended = false;  // the run ended during parsing
  int status = -1;     // its status when it did
  std::string output;  // CR LF read as line feeds
};

class ParseFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }

  // Parses "tarnex" followed by args; the argument texts are kept in texts_ so that what
  // the parser stored or edited can be inspected afterwards.
  ParseOutcome Parse(const std::vector<std::string>& args) {
    texts_.assign(1, "tarnex");
    texts_.insert(texts_.end(), args.begin(), args.end());
    argv_.clear();
    for (std::string& text : texts_) argv_.push_back(text.data());
    argv_.push_back(nullptr);
    int argc = static_cast<int>(texts_.size());

    ParseOutcome outcome;
    capture_.Clear();
    try {
      PreScanOptions(argc, argv_.data(), Settings.SilentMode);
      ParseOptions(argc, argv_.data());
    } catch (const RunEnded& ended) {
      outcome.ended = true;
      outcome.status = ended.status;
    }
    outcome.output = capture_.Text();
    return outcome;
  }

  std::string UsageText() {
    capture_.Clear();
    PrintUsage();
    return capture_.Text();
  }

  CapturingStream capture_;  // installed as Output while the fixture lives
  std::vector<std::string> texts_;
  std::vector<char*> argv_;
};
