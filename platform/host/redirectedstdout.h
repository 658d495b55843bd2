// Standard output of the process, kept in a buffer of the program's own when it is not a
// terminal or console and written out in whole buffers, each write under the output lock
// when one is named; written at once otherwise. Shared by the console files of both
// systems.
#pragma once

#include <cstddef>

namespace host {

// Keeps standard output in the buffer from now on; called once, before any output.
void BufferRedirectedStdout();
// Puts bytes out: into the buffer (written out first when they would not fit), or at
// once when standard output is not buffered.
void PutIntoStdout(const char* bytes, size_t length);
// Writes out what is buffered, holding the output lock while it does.
void WriteOutStdout();
// WriteOutStdout for the handler of a terminating signal: allocates nothing, and writes
// nothing twice when it interrupted a write-out.
void WriteOutStdoutAtTermination();

}  // namespace host
