// The console stream: standard output, and keys from the console input itself.
#include "console/outputstream.h"

#include "host/console.h"

ConsoleStream::ConsoleStream(uint16_t pagingOn, const char* prompt)
    : OutputStream(pagingOn, prompt, 0) {
  host::InitConsole();
  lockEachPrint = host::StdoutWrittenAtOnce();
  host::SetStdoutLock(PRINT_MUTEX_NAME);
  // Redirected output is never paused: nobody would see the prompt.
  if (!host::StdoutIsCharDevice()) {
    this->pagingOn = 0;
    return;
  }
  const uint16_t rows = host::ConsoleRows();
  if (rows != 0) pageLines = static_cast<uint16_t>(rows - 1);
}

void ConsoleStream::RawPutWideChar(uint16_t ch) {
  host::WriteStdoutWide(ch);
}

void ConsoleStream::RawPutChar(char ch) {
  host::WriteStdout(ch);
}

// Whatever is still buffered is shown before the program waits for the user.
uint16_t ConsoleStream::ReadKey() {
  host::FlushStdout();
  return host::ReadKey();
}

uint16_t ConsoleStream::KeyWaiting() {
  host::FlushStdout();
  return host::KeyWaiting() ? 1 : 0;
}

uint16_t ConsoleStream::HasKeyInput() {
  return host::HasKeyInput() ? 1 : 0;
}
