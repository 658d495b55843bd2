// Host paths of the FFS2 copies: the separator the host joins them with, and which names
// taken from a card may become one component of such a path.
#pragma once

#include <string>
#include <string_view>

namespace host {

// '/' on POSIX, '\\' on Windows.
char PathSeparator();

// Every character that ends a component of a host path: "/" on POSIX; "\\" and "/" on
// Windows, which takes either. The first is PathSeparator().
std::string_view PathSeparators();

// True when `name` names an entry inside a directory and nothing else: not empty, not "."
// or "..", no path separator of either kind, no drive colon, no control bytes (and on
// Windows no device name such as CON or LPT1, and no trailing dot or space, which the
// host would drop).
bool IsPlainFileName(const std::string& name);

// True for the names that Windows keeps for devices (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, any letter case, with or without an extension) and for names ending in a
// dot or a space. IsPlainFileName refuses them on Windows.
bool IsWindowsReservedName(const std::string& name);

}  // namespace host
