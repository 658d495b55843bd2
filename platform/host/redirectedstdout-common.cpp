// Redirected standard output leaves the process in whole buffers. The output lock, when
// the console names one, is held while a buffer is written out: the bytes of one write
// never mix with those of another process printing under the same lock, as a print to a
// terminal holds the lock while it is written.
//
// The first write that fails is kept (its error number) and the output after it is
// dropped, so that a log on a full disk is cut at one place and the failure is reported
// once, at the end of the run. A reader that has gone is no failure: what follows is
// dropped as well.
#include "redirectedstdout.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/console.h"
#include "host/namedmutex.h"
#include "stdoutdevice.h"

namespace host {
namespace {

constexpr size_t BUFFER_SIZE = 4096;

// Counted so that a signal handler sees a consistent buffer: a byte is stored before it
// is counted, and a write-out counts what has left before the next write.
char buffer[BUFFER_SIZE];
volatile std::sig_atomic_t filled = 0;  // bytes put into the buffer
volatile std::sig_atomic_t sent = 0;    // bytes of them already written out
bool buffered = false;
volatile std::sig_atomic_t failure = 0;  // error number of the first failed write
volatile std::sig_atomic_t readerGone = 0;
std::string lockName;
bool writeOutAtExitRegistered = false;

// Runs before the run-time library's own end of the process.
void WriteOutAtExit() {
  WriteOutStdout();
}

bool Dropping() {
  return failure != 0 || readerGone != 0;
}

void Note(int error) {
  if (error == 0) return;
  if (IsReaderGone(error)) {
    readerGone = 1;
  } else if (failure == 0) {
    failure = error;
  }
}

// The buffered bytes not yet written, under the lock when one is named.
void WriteOutPending() {
  if (filled == sent) return;
  if (!Dropping()) {
    const char* name = lockName.empty() ? nullptr : lockName.c_str();
    NamedMutexLock lock(name);  // not held when it cannot be made
    Note(WriteToStdout(buffer, static_cast<size_t>(filled), &sent));
  }
  filled = 0;  // first: a handler that comes between the two finds nothing left to write
  sent = 0;
}

}  // namespace

void BufferRedirectedStdout() {
  buffered = true;
}

void PutIntoStdout(const char* bytes, size_t length) {
  if (!buffered) {
    if (!Dropping()) Note(WriteToStdout(bytes, length, nullptr));
    return;
  }
  while (length > 0) {
    if (static_cast<size_t>(filled) == BUFFER_SIZE) WriteOutPending();
    if (static_cast<size_t>(filled) + length > BUFFER_SIZE && filled != 0) WriteOutPending();
    const size_t room = BUFFER_SIZE - static_cast<size_t>(filled);
    const size_t part = length < room ? length : room;
    std::memcpy(buffer + filled, bytes, part);
    std::atomic_signal_fence(std::memory_order_release);
    filled = filled + static_cast<std::sig_atomic_t>(part);
    bytes += part;
    length -= part;
  }
}

void WriteOutStdout() {
  if (buffered) WriteOutPending();
}

void WriteOutStdoutAtTermination() {
  if (buffered && filled != sent && !Dropping()) {
    NamedMutexLock lock(lockName.empty() ? nullptr : lockName.c_str());
    WriteToStdout(buffer, static_cast<size_t>(filled), &sent);
  }
}

int StdoutWriteFailure() {
  return failure;
}

void SetStdoutLock(const char* name) {
  InitConsole();
  lockName = name != nullptr ? name : "";
  if (!writeOutAtExitRegistered) writeOutAtExitRegistered = std::atexit(WriteOutAtExit) == 0;
}

}  // namespace host
