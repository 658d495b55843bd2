// Progress of the erase and the FTL build, as whole percentages through the caller's
// callback.
#pragma once

#include <cstdint>

#include "cardlibs/zorp.h"

namespace cardbay {

class ProgressReport {
 public:
  ProgressReport(ZorpProgressCallback callback, uint32_t total)
      : callback_(callback), total_(total) {}

  // Reports `done` of the total when the percentage has changed since the last report;
  // false when the callback asks to stop.
  bool Advance(uint32_t done);

 private:
  ZorpProgressCallback callback_;
  uint32_t total_;
  uint32_t lastPercent_ = 0;
};

}  // namespace cardbay
