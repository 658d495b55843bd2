// The signals that end a run outside the loops that handle breaks (POSIX): interrupt,
// quit, termination and hang-up. The process still ends by the signal, as it would
// without a handler, after the work registered here is done.
#pragma once

#include <signal.h>

namespace host {

// Registers work to do (async-signal-safe; the last registered first, as atexit) before the process
// ends by one of these signals. At the first registration a handler is installed for
// each of them whose disposition is still the default; one that is ignored stays
// ignored, and a handler installed later (the break handler) is in charge while it is.
// While the work is done a second signal ends the process at once.
void AtTerminationSignal(void (*work)());

// Holds the signals off (saving the previous mask) for a step that a handler must not
// interrupt halfway.
void BlockTerminationSignals(sigset_t* previous);

}  // namespace host
