/*
 * Reports an operation as unavailable, even in silent mode, and ends the run.
 */
#include "frontend/unavailable.h"

#include <cstdio>

#include "console/messages.h"

void ReportNotAvailable(const char* operation) {
  std::fprintf(stderr, "tarnex: %s is not available in this build\n", operation);
  std::fflush(stderr);
  EndRun(1);
}
