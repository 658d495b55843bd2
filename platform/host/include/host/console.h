// The process's console: standard output, its terminal, and keystrokes.
#pragma once

#include <cstdint>

namespace host {

// Prepares standard output once at start-up: a closed pipe must not end the process,
// and output to a terminal is shown at once while redirected output is buffered.
void InitConsole();

// True when standard output is a terminal or console (paging applies only there).
bool StdoutIsCharDevice();

// Rows of the terminal or console screen buffer behind standard output; 0 when they
// cannot be read.
uint16_t ConsoleRows();

// Writes one byte / one 16-bit character (in the current multibyte encoding) to
// standard output. A failed write is kept for StdoutWriteFailure and what follows it is
// dropped; so is what follows a write whose reader has gone (a closed pipe).
void WriteStdout(char c);
void WriteStdoutWide(uint16_t ch);
void FlushStdout();

// True when standard output is a terminal or console and every byte is written as it
// comes. Otherwise it is kept in a buffer and written out when the buffer is full, before
// a key is read and at exit.
bool StdoutWrittenAtOnce();
// Names the lock held while buffered standard output is written out, so that those
// writes never mix with the output of another process printing under the same name.
void SetStdoutLock(const char* name);
// The error number (errno) of the first write of standard output that failed, other than
// one whose reader had gone; 0 when none has.
int StdoutWriteFailure();

// True when there is a console to read keystrokes from (and it has not gone away).
bool HasKeyInput();

// True when a keystroke is waiting on the console input; does not consume it.
bool KeyWaiting();

// Reads one keystroke from the console input itself (not redirected standard input),
// without echo and without waiting for Enter. An ordinary key gives its character code;
// an extended key (arrows, function keys) gives (0x00 or 0xE0) << 8 | key code.
// Returns 0 when there is no console to read from.
uint16_t ReadKey();

// Holds the console input in key mode (no echo, no line editing) for its lifetime, so
// that keys pressed while a query is open are neither echoed nor held back until Enter.
// Sessions nest; the outermost one restores the previous mode, also when the process is
// ended by a signal meanwhile.
class KeyInputSession {
 public:
  KeyInputSession();
  ~KeyInputSession();
  KeyInputSession(const KeyInputSession&) = delete;
  KeyInputSession& operator=(const KeyInputSession&) = delete;
};

// Cursor of the terminal behind standard output. Returns false when standard output is
// not a terminal or the setting was refused.
bool SetCursor(uint16_t sizePercent, bool visible);

}  // namespace host
