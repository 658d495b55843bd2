// Standard output on POSIX: a write is made only when poll says the descriptor takes data
// now, and no larger than PIPE_BUF, which a pipe with room takes whole; so the process
// never sleeps in write(2) while it holds a lock. The descriptor's own flags are left as
// they are: O_NONBLOCK would be seen by every process that shares the open file.
#include <cerrno>
#include <csignal>

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "host/beforeoutput.h"
#include "host/namedmutex.h"
#include "stdoutdevice.h"
#include "terminationsignals.h"

namespace host {
namespace {

// True when writable now (or in error, which the write then reports).
bool WritableNow() {
  pollfd entry{STDOUT_FILENO, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;
  }
}

void WaitUntilWritable() {
  NamedMutexesReleased released;
  pollfd entry{STDOUT_FILENO, POLLOUT, 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int WriteToStdout(const char* bytes, size_t length, volatile std::sig_atomic_t* done) {
  const int savedErrno = errno;  // a signal handler must leave errno as it found it
  volatile std::sig_atomic_t local = 0;
  const bool counted = done != nullptr;
  if (!counted) done = &local;
  if (static_cast<size_t>(*done) < length) BeforeOutput();
  int failure = 0;
  while (static_cast<size_t>(*done) < length) {
    if (!WritableNow()) {
      WaitUntilWritable();
      continue;
    }
    const size_t left = length - static_cast<size_t>(*done);
    const size_t chunk = left < PIPE_BUF ? left : PIPE_BUF;
    sigset_t previous;
    if (counted) BlockTerminationSignals(&previous);
    const ssize_t written = ::write(STDOUT_FILENO, bytes + *done, chunk);
    const int error = errno;
    if (written > 0) *done = *done + static_cast<std::sig_atomic_t>(written);
    if (counted) ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (written > 0 || (written < 0 && error == EINTR)) continue;
    if (written < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
      WaitUntilWritable();  // the descriptor was made non-blocking by whoever shares it
      continue;
    }
    failure = written < 0 ? error : EIO;
    break;
  }
  errno = savedErrno;
  return failure;
}

bool IsReaderGone(int error) {
  return error == EPIPE;
}

}  // namespace host
