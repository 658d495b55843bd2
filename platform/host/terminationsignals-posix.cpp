// Work done before a terminating signal ends the process, which then ends by that signal
// all the same: its parent sees the same end as without the handler.
#include <csignal>

#include <signal.h>

#include "terminationsignals.h"

namespace host {
namespace {

constexpr int SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof(SIGNALS) / sizeof(SIGNALS[0]);
constexpr int WORK_CAPACITY = 4;

void (*works[WORK_CAPACITY])() = {};
volatile std::sig_atomic_t workCount = 0;
bool installed = false;
bool handled[SIGNAL_COUNT] = {};  // the handler was installed for it (not ignored at start)

void SignalSet(sigset_t* set) {
  sigemptyset(set);
  for (int signal : SIGNALS) sigaddset(set, signal);
}

void EndBySignal(int signal) {
  // Back to the default first, and open to the signals again: a second one (or a signal
  // that comes while the work waits for output that never drains) ends the process now.
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    if (!handled[i] && SIGNALS[i] != signal) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGNALS[i], &fallback, nullptr);
  }
  sigset_t set;
  SignalSet(&set);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  for (int i = workCount; i-- > 0;) works[i]();
  ::raise(signal);
}

void Install() {
  struct sigaction handler {};
  handler.sa_handler = EndBySignal;
  SignalSet(&handler.sa_mask);
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    struct sigaction current {};
    if (::sigaction(SIGNALS[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    handled[i] = ::sigaction(SIGNALS[i], &handler, nullptr) == 0;
  }
}

}  // namespace

void AtTerminationSignal(void (*work)()) {
  for (int i = 0; i < workCount; ++i) {
    if (works[i] == work) return;
  }
  if (workCount < WORK_CAPACITY) {
    works[workCount] = work;
    workCount = workCount + 1;
  }
  if (!installed) {
    installed = true;
    Install();
  }
}

void BlockTerminationSignals(sigset_t* previous) {
  sigset_t set;
  SignalSet(&set);
  ::sigprocmask(SIG_BLOCK, &set, previous);
}

}  // namespace host
