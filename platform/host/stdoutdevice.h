// The bytes of standard output handed to the device behind it. Shared by the console
// files and the redirected-output buffer.
#pragma once

#include <csignal>
#include <cstddef>

namespace host {

// Writes bytes [*done, length) of `bytes` to standard output, adding to *done what has
// left; runs BeforeOutput first when there is anything to write. While the device takes nothing
// more (a pipe that is not read, a stopped terminal), every named mutex the process holds is given
// up and taken back once the device is writable again: the bytes leave under the locks the caller
// holds, yet no other process waits while this one waits for its output to drain. A terminating
// signal is held off from a write until *done counts it, so a handler that writes out the rest
// never writes a byte twice; with no `done` (nothing for a handler to write out) the
// bytes are written from the start and the signals are not held off. Returns 0 when every
// byte was written, else the error number of the failed write. Safe to call from a
// signal handler.
int WriteToStdout(const char* bytes, size_t length, volatile std::sig_atomic_t* done);

// True for the error of a write whose reader has gone (a closed pipe): the reader chose to
// read no more, which is not a failure to report.
bool IsReaderGone(int error);

}  // namespace host
