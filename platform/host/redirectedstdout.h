// Standard output that is not a terminal or console: kept in a buffer of the program's own
// and written out in whole buffers, each write under the output lock when one is named.
// Shared by the console files of both systems.
#pragma once

#include <cstddef>

namespace host {

// Makes standard output fully buffered in that buffer; called once, before any output.
void BufferRedirectedStdout();
// Called before `length` more bytes are put into standard output: writes the buffer out
// first when they would not fit, so the run-time library never writes it on its own.
void MakeRoomInStdout(size_t length);
// Writes out what is buffered, holding the output lock while it does.
void WriteOutStdout();

}  // namespace host
