// Work that must be done before the process shows anything: a layer above that holds
// writes back (the card bay's last small write of an image) puts them out here, so that
// whatever a user or a script sees was preceded by every write it may depend on.
#pragma once

namespace host {

// Registers the one piece of work; a later registration replaces it, null removes it.
// The work must be async-signal-safe: a terminating signal's handler writes out buffered
// output, and runs it first.
void SetBeforeOutput(void (*work)());

// Runs the registered work. Called by every writer of the process's standard output and
// standard error, and before a child process is started, before bytes leave.
// Async-signal-safe when the work is.
void BeforeOutput();

}  // namespace host
