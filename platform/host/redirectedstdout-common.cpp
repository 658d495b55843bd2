// Redirected standard output leaves the process in whole buffers. The output lock, when
// the console names one, is held while a buffer is written out: the bytes of one write
// never mix with those of another process printing under the same lock, as a print to a
// terminal holds the lock while it is written.
#include "redirectedstdout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/console.h"
#include "host/namedmutex.h"

namespace host {
namespace {

constexpr size_t BUFFER_SIZE = 4096;

char buffer[BUFFER_SIZE];
bool buffered = false;
size_t pending = 0;  // bytes put into the buffer since it was last written out
std::string lockName;
bool writeOutAtExitRegistered = false;

// Runs before the run-time library's own flush at exit, which would not take the lock.
void WriteOutAtExit() {
  WriteOutStdout();
}

}  // namespace

void BufferRedirectedStdout() {
  buffered = std::setvbuf(stdout, buffer, _IOFBF, BUFFER_SIZE) == 0;
}

void MakeRoomInStdout(size_t length) {
  if (!buffered) return;
  if (pending + length > BUFFER_SIZE) WriteOutStdout();
  pending += length;
}

void WriteOutStdout() {
  if (buffered && pending > 0 && !lockName.empty()) {
    NamedMutexLock lock(lockName.c_str());  // not held when it cannot be made
    std::fflush(stdout);
  } else {
    std::fflush(stdout);
  }
  std::clearerr(stdout);  // a failed write (closed pipe, full disk) is not reported
  pending = 0;
}

void SetStdoutLock(const char* name) {
  InitConsole();
  lockName = name != nullptr ? name : "";
  if (!writeOutAtExitRegistered) writeOutAtExitRegistered = std::atexit(WriteOutAtExit) == 0;
}

}  // namespace host
