// Standard output of the process and the console behind it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "host/console.h"
#include "redirectedstdout.h"
#include "utf16join.h"

namespace host {
namespace {

bool initialised = false;
bool stdoutIsConsole = false;
Utf16Joiner wideJoiner;
bool cursorHidden = false;
bool cursorRestoreRegistered = false;
CONSOLE_CURSOR_INFO cursorAtStart = {25, TRUE};

HANDLE StdoutHandle() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

void WriteBytes(const char* bytes, int length) {
  PutIntoStdout(bytes, static_cast<size_t>(length));
}

// A console shows bytes in its own output code page; anything else gets the code page of
// the process.
UINT OutputCodePage() {
  if (stdoutIsConsole) {
    const UINT console = ::GetConsoleOutputCP();
    if (console != 0) return console;
  }
  return CP_ACP;
}

// One character (one UTF-16 unit or a surrogate pair) in the current multibyte code page;
// a character the code page cannot show becomes one '?'.
void WriteConverted(const wchar_t* text, int length) {
  const UINT codePage = OutputCodePage();
  char bytes[16];
  BOOL usedDefault = FALSE;
  // UTF-8 can show every character and takes no default-character argument.
  const int written = ::WideCharToMultiByte(codePage, 0, text, length, bytes, sizeof(bytes),
                                            nullptr, codePage == CP_UTF8 ? nullptr : &usedDefault);
  if (written > 0 && !usedDefault) {
    WriteBytes(bytes, written);
  } else {
    WriteStdout('?');
  }
}

// A run that ends while the cursor is hidden must not leave the console without one.
void ShowCursorAtExit() {
  if (cursorHidden) ::SetConsoleCursorInfo(StdoutHandle(), &cursorAtStart);
}

}  // namespace

void InitConsole() {
  if (initialised) return;
  initialised = true;
  // The program writes its own CR LF: the run-time library must not add another CR. The
  // diagnostic lines on standard error keep the bytes they are written with, as on POSIX.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  stdoutIsConsole = IsConsole(StdoutHandle());
  if (!stdoutIsConsole) BufferRedirectedStdout();
}

bool StdoutWrittenAtOnce() {
  InitConsole();
  return stdoutIsConsole;
}

// A character device that is not a console (NUL, a serial port) shows no prompt and has
// no rows: paging there would only wait for a key that nobody knows to press.
bool StdoutIsCharDevice() {
  const HANDLE handle = StdoutHandle();
  return IsConsole(handle) && ::GetFileType(handle) == FILE_TYPE_CHAR;
}

uint16_t ConsoleRows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(StdoutHandle(), &info)) return 0;
  // The rows of the screen buffer, not of the window that shows part of it.
  return info.dwSize.Y > 0 ? static_cast<uint16_t>(info.dwSize.Y) : 0;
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
        if (units[0] == 0) {
          WriteStdout('\0');
          return;
        }
        const wchar_t text[2] = {static_cast<wchar_t>(units[0]),
                                 static_cast<wchar_t>(count == 2 ? units[1] : 0)};
        WriteConverted(text, count);
      },
      [] { WriteStdout('?'); });
}

void FlushStdout() {
  WriteOutStdout();
}

bool SetCursor(uint16_t sizePercent, bool visible) {
  InitConsole();
  if (!stdoutIsConsole) return false;
  const HANDLE handle = StdoutHandle();
  if (!cursorRestoreRegistered) {
    if (!::GetConsoleCursorInfo(handle, &cursorAtStart)) cursorAtStart = {25, TRUE};
    cursorRestoreRegistered = std::atexit(ShowCursorAtExit) == 0;
  }
  CONSOLE_CURSOR_INFO info;
  info.dwSize = sizePercent < 1 ? 1 : sizePercent > 100 ? 100 : sizePercent;
  info.bVisible = visible ? TRUE : FALSE;
  if (!::SetConsoleCursorInfo(handle, &info)) return false;
  cursorHidden = !visible;
  return true;
}

}  // namespace host
