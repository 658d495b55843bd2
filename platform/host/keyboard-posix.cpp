// Keystrokes from the controlling terminal (/dev/tty), read in non-canonical mode without
// echo, so that redirected standard input never answers a query.
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host/console.h"
#include "host/keysequence.h"
#include "terminationsignals.h"

namespace host {
namespace {

constexpr int NOT_OPENED = -2;
int terminalFd = NOT_OPENED;  // -1: there is no terminal to read from
bool inputLost = false;       // the terminal hung up or failed

int TerminalFd() {
  if (terminalFd == NOT_OPENED) {
    terminalFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminalFd >= 0 && !::isatty(terminalFd)) {
      ::close(terminalFd);
      terminalFd = -1;
    }
  }
  return inputLost ? -1 : terminalFd;
}

// True when a byte can be read (or the terminal has gone, which a read then reports).
bool WaitReadable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

class TerminalBytes : public KeyByteSource {
 public:
  bool HasPending() const { return pendingCount_ > 0; }

  int NextByte(int timeoutMs) override {
    if (pendingCount_ > 0) return pending_[--pendingCount_];
    const int fd = TerminalFd();
    if (fd < 0) return -1;
    if (timeoutMs >= 0 && !WaitReadable(fd, timeoutMs)) return -1;
    for (;;) {
      uint8_t byte = 0;
      const ssize_t n = ::read(fd, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        WaitReadable(fd, -1);
        continue;
      }
      inputLost = true;
      return -1;
    }
  }

  void PushBack(uint8_t byte) override {
    if (pendingCount_ < PENDING_CAPACITY) pending_[pendingCount_++] = byte;
  }

 private:
  static constexpr int PENDING_CAPACITY = 4;
  uint8_t pending_[PENDING_CAPACITY] = {};
  int pendingCount_ = 0;
};

TerminalBytes terminalBytes;

// Key mode of the terminal, undone also when the process is ended by a signal while it
// is in effect.
int sessionDepth = 0;
volatile sig_atomic_t keyModeApplied = 0;
termios savedMode{};

void RestoreKeyMode() {
  if (keyModeApplied) ::tcsetattr(terminalFd, TCSANOW, &savedMode);
}

}  // namespace

KeyInputSession::KeyInputSession() {
  if (sessionDepth++ > 0) return;
  const int fd = TerminalFd();
  if (fd < 0) return;
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return;
  savedMode = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  AtTerminationSignal(RestoreKeyMode);
  keyModeApplied = 1;
  // No flush: keys typed before the session are kept (a query discards them itself).
  if (::tcsetattr(fd, TCSANOW, &mode) != 0) keyModeApplied = 0;
}

KeyInputSession::~KeyInputSession() {
  if (--sessionDepth > 0) return;
  if (!keyModeApplied) return;
  ::tcsetattr(terminalFd, TCSANOW, &savedMode);
  keyModeApplied = 0;
}

bool HasKeyInput() {
  return TerminalFd() >= 0;
}

bool KeyWaiting() {
  if (terminalBytes.HasPending()) return true;
  const int fd = TerminalFd();
  if (fd < 0) return false;
  KeyInputSession session;  // in line mode a key would only show after Enter
  return WaitReadable(fd, 0);
}

uint16_t ReadKey() {
  if (!terminalBytes.HasPending() && TerminalFd() < 0) return 0;
  KeyInputSession session;
  return DecodeKey(terminalBytes);
}

}  // namespace host
