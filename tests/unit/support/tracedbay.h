// A card bay of its own for a test, in a temporary directory, that logs every call made
// to it; the run's ending calls can then be seen and nothing touches the user's data.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "bayreset.h"

class TracedBay {
 public:
  TracedBay() {
    char pattern[] = "/tmp/tarnex-bay-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
    std::ofstream(dir_ + "/bay.ini") << "[services]\nsockets = 0\ntrace = calls.log\n";
    const char* old = std::getenv("CARDBAY");
    hadCardbay_ = old != nullptr;
    if (hadCardbay_) oldCardbay_ = old;
    ::setenv("CARDBAY", (dir_ + "/bay.ini").c_str(), 1);
    cardbay::ReloadBay();
  }
  ~TracedBay() {
    if (hadCardbay_) {
      ::setenv("CARDBAY", oldCardbay_.c_str(), 1);
    } else {
      ::unsetenv("CARDBAY");
    }
    cardbay::ReloadBay();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  TracedBay(const TracedBay&) = delete;
  TracedBay& operator=(const TracedBay&) = delete;

  std::string Calls() const {
    std::ifstream log(dir_ + "/calls.log");
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
  }

 private:
  std::string dir_;
  std::string oldCardbay_;
  bool hadCardbay_ = false;
};
