/*
 * Turns a count of finished steps into whole percentages and calls back only when one changes:
 * with a total of 300, steps 1 and 2 stay at 0 and step 3 reports 1.
 */
#include "progressreport.h"

namespace cardbay {

bool ProgressReport::Advance(uint32_t done) {
  if (total_ == 0) return true;
  uint32_t percent = static_cast<uint32_t>(uint64_t{done} * 100 / total_);
  if (percent == lastPercent_) return true;
  lastPercent_ = percent;
  return !callback_ || callback_(percent) != 0;
}

}  // namespace cardbay
