// Standard output of the process and the terminal behind it.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/console.h"
#include "redirectedstdout.h"
#include "terminationsignals.h"
#include "utf16join.h"

namespace host {
namespace {

bool initialised = false;
bool stdoutIsTerminal = false;
Utf16Joiner wideJoiner;
bool cursorHidden = false;
bool cursorRestoreRegistered = false;

void WriteBytes(const char* bytes) {
  PutIntoStdout(bytes, std::strlen(bytes));
}

// One Unicode code point as UTF-8, the multibyte encoding of the terminals served here.
void WriteCodePoint(uint32_t code) {
  if (code == 0) {
    WriteStdout('\0');
    return;
  }
  char bytes[5] = {};
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
  } else if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes[0] = static_cast<char>(0xF0 | (code >> 18));
    bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
  }
  WriteBytes(bytes);
}

// A run that ends while the cursor is hidden must not leave the terminal without one.
void ShowCursorAtExit() {
  if (cursorHidden) WriteBytes("\x1b[?25h");
}

}  // namespace

void InitConsole() {
  if (initialised) return;
  initialised = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  if (!stdoutIsTerminal) BufferRedirectedStdout();
  // A run ended by a signal still writes out what it has printed.
  AtTerminationSignal(WriteOutStdoutAtTermination);
}

bool StdoutWrittenAtOnce() {
  InitConsole();
  return stdoutIsTerminal;
}

bool StdoutIsCharDevice() {
  return ::isatty(STDOUT_FILENO) == 1;
}

uint16_t ConsoleRows() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

void WriteStdout(char c) {
  InitConsole();
  PutIntoStdout(&c, 1);
}

void WriteStdoutWide(uint16_t ch) {
  InitConsole();
  wideJoiner.Feed(
      ch,
      [](const uint16_t* units, int count) {
        WriteCodePoint(count == 2 ? 0x10000 + ((static_cast<uint32_t>(units[0] - 0xD800) << 10) |
                                               (units[1] - 0xDC00))
                                  : units[0]);
      },
      [] { WriteStdout('?'); });
}

void FlushStdout() {
  WriteOutStdout();
}

bool SetCursor(uint16_t sizePercent, bool visible) {
  InitConsole();
  if (!stdoutIsTerminal) return false;
  cursorHidden = !visible;
  if (!visible && !cursorRestoreRegistered) {
    cursorRestoreRegistered = std::atexit(ShowCursorAtExit) == 0;
  }
  if (!visible) {
    WriteBytes("\x1b[?25l");
  } else if (sizePercent >= 100) {
    WriteBytes("\x1b[?25h\x1b[2 q");  // steady block
  } else {
    WriteBytes("\x1b[?25h\x1b[0 q");  // the terminal's own cursor shape
  }
  return true;
}

}  // namespace host
