// The name of the raw-transfer data file as /DF stores it.
#pragma once

#include <cstddef>

// Writes the typed name with ".BIN" appended when it has no extension of its own (no '.',
// a last '.' followed by more than three characters, or a last '.' inside a directory
// name), upper-cased where the host's file names ignore case. Returns false, writing
// nothing, when the result and its terminating zero do not fit in capacity bytes.
bool MakeDataFileName(const char* typed, char* out, size_t capacity);
