// How a call ended: the status it ended the run with, or that it came back.
#pragma once

#include <functional>

#include "console/messages.h"

constexpr int RETURNED = -1;

// The status a call ended the run with, or RETURNED when it came back.
inline int EndStatusOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunEnded& ended) {
    return ended.status;
  }
  return RETURNED;
}
