// A fault found while loading the bay: what is wrong, and where.
#pragma once

#include <string>

namespace cardbay {

struct BayFault {
  std::string file;  // the file at fault: the bay file, its state file, the data directory
  int line = 0;      // 0 when the fault has no line
  std::string message;
};

// The one line that reports the fault on standard error, without the line end:
// "cardbay: FILE:LINE: MESSAGE" or "cardbay: FILE: MESSAGE".
std::string FaultLine(const BayFault& fault);

}  // namespace cardbay
