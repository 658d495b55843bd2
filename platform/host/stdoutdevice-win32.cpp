// Standard output on Windows: written to the standard output handle as it is (the
// console files have put the run-time library's streams into binary mode too). An
// anonymous pipe can neither be asked whether it has room nor be written without waiting
// for it, so a write to a full pipe waits holding the locks its caller holds; the named
// mutex there is private to the logon session.
#include <windows.h>

#include <cerrno>

#include "host/beforeoutput.h"
#include "stdoutdevice.h"

namespace host {
namespace {

// The system's reasons as the error numbers the portable code tells apart.
int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // the pipe is being closed
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

int WriteToStdout(const char* bytes, size_t length, volatile std::sig_atomic_t* done) {
  volatile std::sig_atomic_t local = 0;
  if (done == nullptr) done = &local;
  if (static_cast<size_t>(*done) < length) BeforeOutput();
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // Started without standard output: the bytes go nowhere, as to the null device.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return 0;
  while (static_cast<size_t>(*done) < length) {
    const size_t left = length - static_cast<size_t>(*done);
    const DWORD chunk = left < 0x10000 ? static_cast<DWORD>(left) : 0x10000u;
    DWORD written = 0;
    if (!::WriteFile(out, bytes + *done, chunk, &written, nullptr)) {
      return ErrorNumber(::GetLastError());
    }
    if (written == 0) return EIO;
    *done = *done + static_cast<std::sig_atomic_t>(written);
  }
  return 0;
}

bool IsReaderGone(int error) {
  return error == EPIPE;
}

}  // namespace host
