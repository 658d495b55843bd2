// Console control events on POSIX: interrupt (Ctrl+C), termination and hang-up.
#include <csignal>

#include "host/breakflag.h"

namespace host {
namespace {

constexpr int BREAK_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int BREAK_SIGNAL_COUNT = sizeof(BREAK_SIGNALS) / sizeof(BREAK_SIGNALS[0]);

volatile uint16_t* volatile breakTarget = nullptr;
bool enabled = false;
struct sigaction previousActions[BREAK_SIGNAL_COUNT];

void OnBreak(int) {
  volatile uint16_t* target = breakTarget;
  if (target != nullptr) *target = 1;
}

}  // namespace

bool EnableBreakFlag(volatile uint16_t* flag) {
  breakTarget = flag;
  if (enabled) return true;  // the dispositions saved first stay the ones to restore
  struct sigaction action {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the run goes on: interrupted calls resume
  for (int i = 0; i < BREAK_SIGNAL_COUNT; ++i) {
    if (::sigaction(BREAK_SIGNALS[i], &action, &previousActions[i]) != 0) {
      while (i-- > 0) ::sigaction(BREAK_SIGNALS[i], &previousActions[i], nullptr);
      return false;
    }
  }
  enabled = true;
  return true;
}

void DisableBreakFlag() {
  if (!enabled) return;
  for (int i = 0; i < BREAK_SIGNAL_COUNT; ++i)
    ::sigaction(BREAK_SIGNALS[i], &previousActions[i], nullptr);
  enabled = false;
}

}  // namespace host
