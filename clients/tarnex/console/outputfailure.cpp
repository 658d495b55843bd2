// Standard output that failed (a full disk) cannot carry its own report: the report goes
// to standard error, and the status tells a script that the log it kept is cut short.
#include "console/outputfailure.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/messagenumbers.h"
#include "console/messages.h"
#include "host/beforeoutput.h"
#include "host/console.h"

int ReportFailedOutput(int status) {
  const int error = host::StdoutWriteFailure();
  if (error == 0) return status;
  std::string text = MessageText(MSG_WRITE_FAILURE & MSG_NUMBER_MASK);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  host::BeforeOutput();
  std::fprintf(stderr, "ERROR:   %s (standard output: %s)\n", text.c_str(), std::strerror(error));
  std::fflush(stderr);
  return status != 0 ? status : static_cast<int>(MSG_WRITE_FAILURE & 0xFFFF);
}
