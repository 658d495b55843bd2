// Standard output on Windows: written through the run-time library's descriptor (binary
// mode, set at start-up). An anonymous pipe can neither be asked whether it has room nor
// be written without waiting for it, so a write to a full pipe waits holding the locks
// its caller holds; the named mutex there is private to the logon session.
#include <io.h>

#include <cerrno>

#include "stdoutdevice.h"

namespace host {

int WriteToStdout(const char* bytes, size_t length, volatile std::sig_atomic_t* done) {
  volatile std::sig_atomic_t local = 0;
  if (done == nullptr) done = &local;
  while (static_cast<size_t>(*done) < length) {
    const size_t left = length - static_cast<size_t>(*done);
    const unsigned chunk = left < 0x10000 ? static_cast<unsigned>(left) : 0x10000u;
    const int written = ::_write(1, bytes + *done, chunk);
    if (written <= 0) return written < 0 ? errno : EIO;
    *done = *done + written;
  }
  return 0;
}

bool IsReaderGone(int error) {
  return error == EPIPE;
}

}  // namespace host
