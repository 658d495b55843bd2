// Pairs the 16-bit units of a text into whole characters for the console writers.
#pragma once

#include <cstdint>

namespace host {

// A high surrogate waits for the unit after it. Every complete character goes to
// whole(units, count) with one or two units; a surrogate without its partner has no
// encoding and goes to broken().
class Utf16Joiner {
 public:
  template <typename Whole, typename Broken>
  void Feed(uint16_t unit, Whole whole, Broken broken) {
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (pending_ != 0) {
      const uint16_t pair[2] = {pending_, unit};
      pending_ = 0;
      if (low) {
        whole(pair, 2);
        return;
      }
      broken();
    }
    if (high) {
      pending_ = unit;
    } else if (low) {
      broken();
    } else {
      whole(&unit, 1);
    }
  }

 private:
  uint16_t pending_ = 0;
};

}  // namespace host
