// Symbolic links met in a host tree that a copy writes into.
#pragma once

namespace host {

// True when a symbolic link stands at the path itself (on Windows: any reparse point),
// whatever it leads to, even nothing.
bool IsHostLink(const char* path);

}  // namespace host
